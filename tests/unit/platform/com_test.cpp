// Calls by slot against a small COM object of the test's own, and the callback objects
// handed to COM.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "com.h"

namespace {

// The object: a table pointer first, then what its methods were given.
struct Probe {
    void** vtbl;
    void* self = nullptr;
    intptr_t ints[6] = {};
    void* ptr = nullptr;
    double real = 0;
    RECT rect{};
};

intptr_t manyArguments(Probe* p, intptr_t a, void* b, intptr_t c, intptr_t d, intptr_t e, intptr_t f) {
    p->self = p;
    p->ints[0] = a, p->ptr = b, p->ints[2] = c, p->ints[3] = d, p->ints[4] = e, p->ints[5] = f;
    return 0;
}
// put_ZoomFactor's shape: a double alone, and a double between integers.
intptr_t takesDouble(Probe* p, double d) {
    p->real = d;
    return 0;
}
intptr_t doubleBetween(Probe* p, intptr_t a, double d, void* b) {
    p->ints[0] = a, p->real = d, p->ptr = b;
    return 0;
}
// put_Bounds' shape: a 16-byte record by value.
intptr_t takesRect(Probe* p, RECT r) {
    p->rect = r;
    return 0;
}
// get_ZoomFactor's shape.
intptr_t givesDouble(Probe*, double* out) {
    *out = 1.25;
    return 0;
}
// What a 32-bit HRESULT in a 64-bit register may look like.
intptr_t failsWithJunkAbove(Probe*) { return static_cast<intptr_t>(0x1234567880004005ull); }
intptr_t succeedsWithJunkAbove(Probe*) { return static_cast<intptr_t>(0xFFFFFFFF00000000ull); }
intptr_t falseCode(Probe*) { return S_FALSE; }

void* probeTable[] = {
    nullptr, nullptr, nullptr,
    reinterpret_cast<void*>(manyArguments),        // 3
    reinterpret_cast<void*>(takesDouble),          // 4
    reinterpret_cast<void*>(doubleBetween),        // 5
    reinterpret_cast<void*>(takesRect),            // 6
    reinterpret_cast<void*>(givesDouble),          // 7
    reinterpret_cast<void*>(failsWithJunkAbove),   // 8
    reinterpret_cast<void*>(succeedsWithJunkAbove), // 9
    reinterpret_cast<void*>(falseCode),            // 10
};

TEST(ComCall, PassesTheObjectAndArgumentsInOrder) {
    Probe p{probeTable};
    int local = 0;
    int negative = -2;
    unsigned int high = 0xFFFFFFFFu;
    EXPECT_EQ(comCall(&p, 3, 7, &local, negative, high, true, static_cast<int64_t>(1) << 40), S_OK);
    EXPECT_EQ(p.self, &p);
    EXPECT_EQ(p.ints[0], 7);
    EXPECT_EQ(p.ptr, &local);
    EXPECT_EQ(p.ints[2], -2);                // a negative int stays negative in 64 bits
    EXPECT_EQ(p.ints[3], 0xFFFFFFFFll);      // an unsigned one is not sign-extended
    EXPECT_EQ(p.ints[4], 1);                 // a boolean is 0 or 1, whole
    EXPECT_EQ(p.ints[5], 1ll << 40);

    // Negative 32-bit values in the later, stack-passed arguments arrive whole too.
    Probe q{probeTable};
    EXPECT_EQ(comCall(&q, 3, 1, nullptr, 2, -3, -4, -5), S_OK);
    EXPECT_EQ(q.ints[3], -3);
    EXPECT_EQ(q.ints[4], -4);
    EXPECT_EQ(q.ints[5], -5);
}

TEST(ComCall, DoublesArriveAsDoubles) {
    Probe p{probeTable};
    EXPECT_EQ(comCall(&p, 4, 0.75), S_OK);
    EXPECT_EQ(p.real, 0.75);
    int marker = 0;
    EXPECT_EQ(comCall(&p, 5, 9, 4.999, &marker), S_OK);
    EXPECT_EQ(p.ints[0], 9);
    EXPECT_EQ(p.real, 4.999);
    EXPECT_EQ(p.ptr, &marker);
    double out = 0;
    EXPECT_EQ(comCall(&p, 7, &out), S_OK);
    EXPECT_EQ(out, 1.25);
}

TEST(ComCall, RecordByValueTravelsAsItsAddress) {
    RECT r{-1, 2, 1280, 800};
    Probe p{probeTable};
    EXPECT_EQ(comCall(&p, 6, r), S_OK);
    EXPECT_EQ(p.rect.left, -1);
    EXPECT_EQ(p.rect.top, 2);
    EXPECT_EQ(p.rect.right, 1280);
    EXPECT_EQ(p.rect.bottom, 800);
    // The same call made with the record's address, as the x64 convention has it.
    Probe q{probeTable};
    RECT s{3, 4, 5, 6};
    EXPECT_EQ(comCall(&q, 6, &s), S_OK);
    EXPECT_EQ(q.rect.right, 5);
    EXPECT_EQ(q.rect.bottom, 6);
}

TEST(ComCall, ResultIsTheLow32Bits) {
    Probe p{probeTable};
    EXPECT_EQ(comCall(&p, 8), E_FAIL);
    EXPECT_EQ(comCall(&p, 9), S_OK);
    EXPECT_EQ(comCall(&p, 10), S_FALSE); // given back as it is: callers count only 0 as success
}

// Callback objects.

void* seenSelf;
void* seenA;
void* seenB;
intptr_t recordInvoke(void* self, void* a, void* b) {
    seenSelf = self, seenA = a, seenB = b;
    return static_cast<intptr_t>(0x7700000000000000ll | 0x80070057); // junk above an error code
}
intptr_t otherInvoke(void*, void*, void*) { return 0; }

class Handlers : public testing::Test {
  protected:
    void SetUp() override { initHandlers(); }
};

TEST_F(Handlers, AnyInterfaceGivesTheObjectItselfAndCountsNothing) {
    comHandler* h = newHandler(recordInvoke);
    const GUID iids[] = {
        {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}},                 // IUnknown
        {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}},                        // a handler's own
        {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}},                 // unrelated
    };
    for (const GUID& iid : iids) {
        void* out = nullptr;
        EXPECT_EQ(comCall(h, 0, &iid, &out), S_OK);
        EXPECT_EQ(out, h);
    }
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(comCall(h, 1), 1);
        EXPECT_EQ(comCall(h, 2), 1);
    }
    // Still usable after any number of releases.
    int a = 0, b = 0;
    EXPECT_EQ(comCall(h, 3, &a, &b), static_cast<HRESULT>(0x80070057));
    EXPECT_EQ(seenSelf, h);
    EXPECT_EQ(seenA, &a);
    EXPECT_EQ(seenB, &b);
}

TEST_F(Handlers, EachObjectHasItsOwnTableKeptAlive) {
    size_t before = keepAlive.size();
    comHandler* h1 = newHandler(recordInvoke);
    comHandler* h2 = newHandler(recordInvoke);
    comHandler* h3 = newHandler(otherInvoke);
    ASSERT_EQ(keepAlive.size(), before + 6);
    // Table first, then the object, per handler.
    EXPECT_EQ(keepAlive[before], h1->vtbl);
    EXPECT_EQ(keepAlive[before + 1], h1);
    EXPECT_EQ(keepAlive[before + 3], h2);
    EXPECT_NE(h1, h2);
    EXPECT_NE(h1->vtbl, h2->vtbl);
    for (int i = 0; i < 4; i++) EXPECT_EQ(h1->vtbl[i], h2->vtbl[i]) << i;
    for (int i = 0; i < 3; i++) EXPECT_EQ(h1->vtbl[i], h3->vtbl[i]) << i;
    EXPECT_NE(h1->vtbl[3], h3->vtbl[3]);
    EXPECT_EQ(h3->vtbl[3], reinterpret_cast<void*>(otherInvoke));
}

} // namespace
