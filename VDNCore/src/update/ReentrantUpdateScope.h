#pragma once

namespace qor
{

class Executive;

// Holds the executive's update passes back for the length of a scope. Leaving the scope lowers
// the counter again, which runs a pass over what was queued meanwhile. When that happens during
// unwinding (or without release()), a failing pass is reported instead of thrown; the executive
// has already reset its change processing, so later updates are not left counting as busy.
class ReentrantUpdateScope
{
public:
    explicit ReentrantUpdateScope(Executive& p_executive);
    ~ReentrantUpdateScope();
    ReentrantUpdateScope(const ReentrantUpdateScope&) = delete;
    ReentrantUpdateScope& operator=(const ReentrantUpdateScope&) = delete;

    // Lowers the counter now; a failing pass propagates to the caller.
    void release();

private:
    Executive* m_executive;
};

} // namespace qor
