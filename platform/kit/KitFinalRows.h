#pragma once
// A decoder that writes each row of its block once, top row first, says how much of the block it
// has written for good, so that a reader process can hand those rows over while it decodes the
// rest. It is heard only inside a KitFinalRowsScope, opened by a caller that keeps the block
// exactly as decoded (no step changes it in place afterwards), and only by this thread's
// listener.

#include <cstddef>
#include <cstdint>

struct KitPixelBlock;

class KitFinalRowsListener {
public:
    virtual ~KitFinalRowsListener() = default;
    // The first finalBytes of the blockBytes at block will not change again.
    virtual void RowsFinal(const std::uint8_t* block, std::size_t blockBytes, std::size_t finalBytes) = 0;
};

// This thread's listener while the object lives.
class KitFinalRowsListening {
public:
    explicit KitFinalRowsListening(KitFinalRowsListener* listener);
    ~KitFinalRowsListening();
    KitFinalRowsListening(const KitFinalRowsListening&) = delete;
    KitFinalRowsListening& operator=(const KitFinalRowsListening&) = delete;

private:
    KitFinalRowsListener* m_previous;
};

// Reports are heard while the object lives, when `keptAsDecoded`.
class KitFinalRowsScope {
public:
    explicit KitFinalRowsScope(bool keptAsDecoded);
    ~KitFinalRowsScope();
    KitFinalRowsScope(const KitFinalRowsScope&) = delete;
    KitFinalRowsScope& operator=(const KitFinalRowsScope&) = delete;

private:
    bool m_previous;
};

// Called by a decoder once the block's first finalBytes are written for good.
void KitReportFinalRows(const KitPixelBlock& block, std::size_t finalBytes);
