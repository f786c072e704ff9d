#pragma once
// Lanthorn::GUIMenuWorkBudget: bounds the work that one menu operation may set off through the
// operations it nests.
//
// Menu switches and simulated clicks run synchronously and may set off further ones: a menu's
// coupling rules activate menus whose rules activate more, a link's clicks trigger links that
// click again. Each is finite, but a menus file can make their number grow exponentially. The
// outermost operation fills a budget of units; every nested operation takes one unit, and when
// none is left the rest is skipped (the caller logs it).

namespace Lanthorn {

class GUIMenuWorkBudget {
public:
    // The budget shared by the nested operations of one kind.
    struct Account {
        unsigned depth = 0;
        unsigned left = 0;
    };

    // Opens an operation on the account; the outermost one refills it to `limit` units.
    GUIMenuWorkBudget(Account& account, unsigned limit) : m_account(account)
    {
        if (m_account.depth++ == 0)
            m_account.left = limit;
    }
    ~GUIMenuWorkBudget() { --m_account.depth; }
    GUIMenuWorkBudget(const GUIMenuWorkBudget&) = delete;
    GUIMenuWorkBudget& operator=(const GUIMenuWorkBudget&) = delete;

    // Takes one unit; false when none is left.
    bool take()
    {
        if (m_account.left == 0)
            return false;
        --m_account.left;
        return true;
    }

private:
    Account& m_account;
};

} // namespace Lanthorn
