#pragma once
// Single-threaded signals and slots.
//
// A signal keeps an ordered list of connections to member functions (or callables owned by
// a receiver); emitting calls them in connection order. A receiving object derives from
// `has_slots`: when it is destroyed, every connection to it is cut. Slots may connect and
// disconnect anything, themselves included, while a signal is being emitted: a connection
// made during an emission is first called by the next emission, a connection cut during an
// emission is not called any more. A slot may even destroy the object that owns the signal.
//
// Copying: a copied signal keeps the source's connections (the receivers then hear both);
// a copied receiver starts with no connections. Classes that want other copy behaviour
// construct their members explicitly in their copy constructors.

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace Lanthorn {

class has_slots;

// The part of every signal that a receiver talks to.
class SignalBase {
public:
    virtual ~SignalBase() = default;

protected:
    friend class has_slots;
    // Called by a receiver that is going away: forget every connection to it.
    virtual void receiverDestroyed(has_slots* receiver) = 0;
};

// Base of every object that receives signals; cuts its connections when it dies.
class has_slots {
public:
    has_slots() = default;
    // A copy starts with no connections of its own.
    has_slots(const has_slots&) {}
    has_slots& operator=(const has_slots&) { return *this; }
    virtual ~has_slots() { disconnect_all(); }

    // Cuts every connection of every signal to this receiver.
    void disconnect_all()
    {
        std::vector<SignalBase*> senders;
        senders.swap(m_senders);
        std::sort(senders.begin(), senders.end());
        senders.erase(std::unique(senders.begin(), senders.end()), senders.end());
        for (SignalBase* sender : senders)
            sender->receiverDestroyed(this);
    }

    // Locking hooks of the receiver base; nothing to lock on one thread.
    virtual void lock() {}
    virtual void unlock() {}

private:
    template <class... Args>
    friend class Signal;

    void senderConnected(SignalBase* sender) { m_senders.push_back(sender); }
    void senderDisconnected(SignalBase* sender)
    {
        auto it = std::find(m_senders.begin(), m_senders.end(), sender);
        if (it != m_senders.end())
            m_senders.erase(it);
    }

    std::vector<SignalBase*> m_senders; // one entry per live connection
};

// A signal with the argument types Args; see the file comment.
template <class... Args>
class Signal : public SignalBase {
public:
    Signal() = default;

    // A copy is connected to the same receivers, in the same order.
    Signal(const Signal& other) { copyConnections(other); }

    Signal& operator=(const Signal& other)
    {
        if (this != &other) {
            disconnect_all();
            copyConnections(other);
        }
        return *this;
    }

    ~Signal() override
    {
        for (EmitFrame* frame = m_emitting; frame; frame = frame->outer)
            frame->signalDestroyed = true;
        for (auto& connection : m_connections)
            if (connection->alive && connection->receiver)
                connection->receiver->senderDisconnected(this);
    }

    // Connects a member function of a receiver (the function may belong to a base class).
    template <class Receiver, class Owner>
    void connect(Receiver* receiver, void (Owner::*method)(Args...))
    {
        add(receiver, [receiver, method](Args... args) { (receiver->*method)(args...); });
    }

    // Connects a callable on behalf of a receiver (null: a connection only disconnect_all cuts).
    void connect(has_slots* receiver, std::function<void(Args...)> callable)
    {
        add(receiver, std::move(callable));
    }

    // Cuts every connection to the receiver.
    void disconnect(has_slots* receiver)
    {
        for (auto& connection : m_connections)
            if (connection->alive && connection->receiver == receiver)
                cut(*connection);
        purge();
    }

    // Cuts every connection.
    void disconnect_all()
    {
        for (auto& connection : m_connections)
            if (connection->alive)
                cut(*connection);
        purge();
    }

    // Number of live connections.
    size_t connectionCount() const
    {
        size_t count = 0;
        for (auto& connection : m_connections)
            count += connection->alive ? 1 : 0;
        return count;
    }

    // Calls every connected slot in connection order.
    void emit(Args... args)
    {
        EmitFrame frame{m_emitting, false};
        m_emitting = &frame;
        const size_t count = m_connections.size();
        for (size_t i = 0; i < count; ++i) {
            Connection* connection = m_connections[i].get();
            if (!connection->alive)
                continue;
            connection->call(args...);
            if (frame.signalDestroyed)
                return; // the signal died inside the slot; touch nothing
        }
        m_emitting = frame.outer;
        purge();
    }

    void operator()(Args... args) { emit(args...); }

private:
    struct Connection {
        has_slots* receiver;
        std::function<void(Args...)> call;
        bool alive;
    };
    struct EmitFrame {
        EmitFrame* outer;
        bool signalDestroyed;
    };

    void add(has_slots* receiver, std::function<void(Args...)> callable)
    {
        m_connections.push_back(std::make_unique<Connection>(Connection{receiver, std::move(callable), true}));
        if (receiver)
            receiver->senderConnected(this);
    }

    void copyConnections(const Signal& other)
    {
        for (auto& connection : other.m_connections)
            if (connection->alive)
                add(connection->receiver, connection->call);
    }

    void cut(Connection& connection)
    {
        connection.alive = false;
        if (connection.receiver)
            connection.receiver->senderDisconnected(this);
    }

    // Drops dead connections, but never while an emission walks the list.
    void purge()
    {
        if (m_emitting)
            return;
        m_connections.erase(std::remove_if(m_connections.begin(), m_connections.end(),
                                           [](const auto& connection) { return !connection->alive; }),
                            m_connections.end());
    }

    void receiverDestroyed(has_slots* receiver) override
    {
        for (auto& connection : m_connections)
            if (connection->receiver == receiver)
                connection->alive = false; // the receiver already forgot us
        purge();
    }

    std::vector<std::unique_ptr<Connection>> m_connections;
    EmitFrame* m_emitting = nullptr;
};

// The signal names of the engine, by number of arguments.
using signal0 = Signal<>;
template <class A1>
using signal1 = Signal<A1>;
template <class A1, class A2>
using signal2 = Signal<A1, A2>;
template <class A1, class A2, class A3>
using signal3 = Signal<A1, A2, A3>;
template <class A1, class A2, class A3, class A4>
using signal4 = Signal<A1, A2, A3, A4>;
template <class A1, class A2, class A3, class A4, class A5>
using signal5 = Signal<A1, A2, A3, A4, A5>;
template <class A1, class A2, class A3, class A4, class A5, class A6>
using signal6 = Signal<A1, A2, A3, A4, A5, A6>;

} // namespace Lanthorn
