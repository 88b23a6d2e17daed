/*
 * Builds the offline page as one string, appending fixed markup and variable texts in turn. The
 * language tag, the record's texts and the host go through appendEscaped; the fixed pieces and
 * retryMessage go in as written. A click on the button posts that message back to the application
 * that shows the page.
 */
#include "offlinepage.h"

namespace {

void appendEscaped(std::string& out, std::string_view text) {
    // Works byte by byte, which UTF-8 allows: the bytes of a multi-byte character are all 0x80 or
    // above, so none matches a case and the default copies them unchanged.
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
}

} // namespace

std::string offlinePage(const Lang& lang, std::string_view host) {
    // The background is the app window's own, so that nothing flashes as the page comes.
    // The emblem is the icon's, drawn inline: the policy lets no image in.
    std::string p = "<!DOCTYPE html><html lang=\"";
    appendEscaped(p, languageTag(lang.Code));
    // Both branches begin by closing the quote that the lang attribute left open.
    p += lang.RTL ? "\" dir=\"rtl\">" : "\" dir=\"ltr\">";
    p += "<head><meta charset=\"utf-8\">"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
         "style-src 'unsafe-inline'; script-src 'unsafe-inline'\"><title>";
    appendEscaped(p, lang.OfflineTitle);
    p += "</title><style>"
         "body{margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center;"
         "background:#0b0d0c;color:#fff;font:16px/1.5 \"Segoe UI\",Tahoma,sans-serif;text-align:center}"
         "main{max-width:34em;padding:2em}"
         "svg{width:64px;height:64px}"
         "h1{font-size:1.75em;margin:.4em 0 .2em}"
         "#h{margin:0 0 1.2em;color:#aab2ac;font-size:1.25em;overflow-wrap:anywhere}"
         "p{margin:0 0 2em;text-wrap:balance}"
         "button{font:inherit;font-weight:600;padding:.5em 1.75em;border:0;border-radius:6px;"
         "background:#7cc576;color:#0b0d0c;cursor:pointer}"
         "button:hover{background:#95d490}"
         "button:focus-visible{outline:2px solid #f2b33d;outline-offset:3px}"
         "</style></head><body><main>"
         "<svg viewBox=\"0 0 256 256\" aria-hidden=\"true\">"
         "<g transform=\"translate(128 128) scale(1.1) translate(-128 -130)\">"
         "<path fill=\"#2e9e6b\" transform=\"translate(128 236) rotate(-33)\" d=\"M0 0C50-44 50-128 0-184C-50-128-50-44 0 0Z\"/>"
         "<path fill=\"#7cc576\" transform=\"translate(128 236) rotate(33)\" d=\"M0 0C50-44 50-128 0-184C-50-128-50-44 0 0Z\"/>"
         "<circle fill=\"#f2b33d\" cx=\"128\" cy=\"58\" r=\"34\"/></g></svg><h1>";
    appendEscaped(p, lang.OfflineTitle);
    // A Latin name inside right-to-left text: isolated, so that its dots stay in place.
    p += "</h1><p id=\"h\" dir=\"ltr\"><bdi>";
    appendEscaped(p, host);
    p += "</bdi></p><p>";
    appendEscaped(p, lang.OfflineBody);
    p += "</p><button id=\"r\" type=\"button\">";
    appendEscaped(p, lang.OfflineRetry);
    // The script follows the button in the body, so the element exists when it is looked up. Where
    // chrome.webview is missing, a click does nothing.
    p += "</button></main><script>document.getElementById(\"r\").onclick=function(){"
         "window.chrome&&chrome.webview&&chrome.webview.postMessage(\"";
    // Lands inside a JavaScript string, where HTML escapes are not decoded, so the constant must
    // stay free of quotes, backslashes and line breaks.
    p += retryMessage;
    p += "\")}</script></body></html>";
    return p;
}
