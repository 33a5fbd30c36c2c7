#pragma once

namespace korvale::platform {

/// What a batch of writes shares: while one lives, it is the batch gathering its thread's writes;
/// a batch made inside another gathers until it ends, and then the enclosing one gathers again.
template <typename Batch>
class ThreadBatch {
public:
    ThreadBatch(const ThreadBatch&) = delete;
    ThreadBatch& operator=(const ThreadBatch&) = delete;

    /// The batch gathering this thread's writes, or nullptr.
    static Batch* active() { return s_gathering; }

protected:
    ThreadBatch()
        : m_enclosing(s_gathering)
    {
        s_gathering = static_cast<Batch*>(this);
    }
    ~ThreadBatch() { endGathering(); }

    /// Stops gathering; the writes gathered so far stay with the batch.
    void endGathering()
    {
        if (m_gathering && s_gathering == this)
            s_gathering = m_enclosing;
        m_gathering = false;
    }

private:
    static inline thread_local Batch* s_gathering = nullptr;
    Batch* m_enclosing = nullptr;
    bool m_gathering = true;
};

} // namespace korvale::platform
