/*
 * Checks how a signal and its receivers behave when connections, receivers or the signal itself
 * change, including while an emission is running. Listeners write a tag and the emitted value into
 * a journal shared by the test, so its contents show both which slots ran and in what order. A
 * listener's optional callback lets a test disconnect, connect, delete or emit from inside a slot.
 * Both ends know of the connection, and whichever dies first must leave the other usable.
 */
#include "engine/core/Signals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

// A receiver that records what it heard, and can misbehave on request.
struct Listener : has_slots {
    // Must be set before a signal reaches this listener, since heard() uses it without a check. It
    // points to the test's own vector.
    std::vector<std::string>* journal = nullptr;
    std::string tag;
    std::function<void()> onHeard;

    void heard(int value)
    {
        // The entry is written before the callback runs, so a callback that sees a journal size of
        // 1 knows that it is in the first call.
        journal->push_back(tag + std::to_string(value));
        if (onHeard)
            onHeard();
    }
};

} // namespace

TEST(Signals, EmitCallsSlotsInConnectionOrderWithArguments)
{
    std::vector<std::string> journal;
    Listener a, b;
    a.journal = b.journal = &journal;
    a.tag = "a";
    b.tag = "b";
    signal1<int> sig;
    // b is connected before a, so the expected order can't come from the tags or the order of
    // declaration.
    sig.connect(&b, &Listener::heard);
    sig.connect(&a, &Listener::heard);
    sig.emit(7);
    EXPECT_EQ(journal, (std::vector<std::string>{"b7", "a7"}));
}

TEST(Signals, DestroyedReceiverIsDisconnected)
{
    std::vector<std::string> journal;
    signal1<int> sig;
    {
        Listener a;
        a.journal = &journal;
        sig.connect(&a, &Listener::heard);
        EXPECT_EQ(sig.connectionCount(), 1u);
    }
    EXPECT_EQ(sig.connectionCount(), 0u);
    sig.emit(1);
    EXPECT_TRUE(journal.empty());
}

TEST(Signals, DestroyedSignalLeavesReceiverUsable)
{
    std::vector<std::string> journal;
    Listener a;
    a.journal = &journal;
    {
        signal1<int> sig;
        sig.connect(&a, &Listener::heard);
    }
    signal1<int> other;
    other.connect(&a, &Listener::heard);
    a.disconnect_all(); // must not touch the dead signal
    other.emit(3);
    EXPECT_TRUE(journal.empty());
}

TEST(Signals, SlotMayDisconnectItselfAndOthersDuringEmission)
{
    std::vector<std::string> journal;
    Listener a, b, c;
    a.journal = b.journal = c.journal = &journal;
    a.tag = "a";
    b.tag = "b";
    c.tag = "c";
    signal1<int> sig;
    sig.connect(&a, &Listener::heard);
    sig.connect(&b, &Listener::heard);
    sig.connect(&c, &Listener::heard);
    // a removes itself and b while its own slot is running. b must be skipped in this same
    // emission, yet c must still be reached, giving a1, c1 and then c2.
    a.onHeard = [&] {
        sig.disconnect(&a);
        sig.disconnect(&b);
    };
    sig.emit(1);
    sig.emit(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"a1", "c1", "c2"}));
}

TEST(Signals, ConnectionMadeDuringEmissionWaitsForTheNextOne)
{
    std::vector<std::string> journal;
    Listener a, b;
    a.journal = b.journal = &journal;
    a.tag = "a";
    b.tag = "b";
    signal1<int> sig;
    sig.connect(&a, &Listener::heard);
    a.onHeard = [&] {
        // Connects b once only; on the second emission the journal already holds two entries when
        // this is tested.
        if (journal.size() == 1)
            sig.connect(&b, &Listener::heard);
    };
    sig.emit(1);
    sig.emit(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"a1", "a2", "b2"}));
}

TEST(Signals, ReceiverDestroyedDuringEmissionIsNotCalled)
{
    std::vector<std::string> journal;
    Listener a;
    auto* b = new Listener;
    a.journal = b->journal = &journal;
    a.tag = "a";
    b->tag = "b";
    signal1<int> sig;
    sig.connect(&a, &Listener::heard);
    sig.connect(b, &Listener::heard);
    a.onHeard = [&] { delete b; };
    sig.emit(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"a1"}));
    EXPECT_EQ(sig.connectionCount(), 1u);
}

TEST(Signals, SignalDestroyedByItsOwnSlotStopsTheEmission)
{
    std::vector<std::string> journal;
    Listener a, b;
    a.journal = b.journal = &journal;
    a.tag = "a";
    b.tag = "b";
    auto* sig = new signal1<int>;
    sig->connect(&a, &Listener::heard);
    sig->connect(&b, &Listener::heard);
    // Deletes the signal while its emit() is still on the stack, so emit() must not touch its
    // members after the slot returns.
    a.onHeard = [&] { delete sig; };
    sig->emit(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"a1"}));
    b.disconnect_all();
}

TEST(Signals, NestedEmissionReachesEverySlot)
{
    std::vector<std::string> journal;
    Listener a;
    a.journal = &journal;
    a.tag = "a";
    signal1<int> sig;
    sig.connect(&a, &Listener::heard);
    a.onHeard = [&] {
        // Without this guard each emission would start another and never end.
        if (journal.size() == 1)
            sig.emit(2);
    };
    sig.emit(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"a1", "a2"}));
}

TEST(Signals, CopiedSignalKeepsConnectionsCopiedReceiverStartsEmpty)
{
    std::vector<std::string> journal;
    Listener a;
    a.journal = &journal;
    a.tag = "a";
    signal1<int> sig;
    sig.connect(&a, &Listener::heard);
    signal1<int> copy(sig);
    copy.emit(5);
    EXPECT_EQ(journal, (std::vector<std::string>{"a5"}));

    // The copy takes over a's tag and journal, so if it had inherited the connection, emit(6)
    // would add "a6".
    Listener b(a); // not connected to anything
    sig.disconnect(&a);
    sig.emit(6);
    copy.disconnect(&a);
    copy.emit(7);
    EXPECT_EQ(journal, (std::vector<std::string>{"a5"}));
}

TEST(Signals, LambdaConnectionsGoWithTheirReceiver)
{
    int total = 0;
    signal2<int, int> sig;
    {
        has_slots owner;
        // The lambda has no link to owner except the one given here. Had it outlived owner, the
        // second emission would bring the total to 12.
        sig.connect(&owner, [&](int x, int y) { total += x * y; });
        sig.emit(2, 3);
    }
    sig.emit(2, 3);
    EXPECT_EQ(total, 6);
}
