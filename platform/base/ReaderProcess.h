#pragma once
// A reader process of the program's own (`halvora-reader`, beside the program): one per read,
// started without a shell (one is kept started ahead, waiting, so that a read never waits for the
// process to start), talked to over a socket pair whose messages carry bytes and open
// descriptors, killed at once when the read's cancel request is raised, and always reaped.
// It dies with the thread that started it (the kernel's parent-death signal; the waiting one is
// started by a thread that lives as long as the program), so a program that quits or crashes
// leaves no reader behind.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CReadCancel;

// How a reader ended, as far as its parent can tell.
enum class ReaderEnd {
    kRunning,
    kExited,        // it finished on its own
    kCancelled,     // its parent killed it because nobody wants the read any more
    kOverCpu,       // the kernel stopped it at its processor-time limit
    kCrashed,       // it died of a fault of its own (a signal it raised)
    kKilled,        // something outside killed it
    kNotStarted,    // the executable is missing or could not be started
};

class CReaderProcess {
public:
    CReaderProcess() = default;
    ~CReaderProcess();  // kills and reaps a reader still running
    CReaderProcess(const CReaderProcess&) = delete;
    CReaderProcess& operator=(const CReaderProcess&) = delete;

    // Takes the reader started ahead when there is one, else starts the executable; false
    // (End() kNotStarted) when that fails.
    bool Start(const std::string& executable);
    // Sends one message with the descriptors; false when the reader is gone.
    bool Send(const std::vector<std::uint8_t>& bytes, const std::vector<int>& fds);
    // Sends a message only if the socket takes it at once: for advice the reader may miss, so a
    // reader that stops reading never holds the program up.
    void Advise(const std::vector<std::uint8_t>& bytes);
    // Waits for one message, killing the reader as soon as cancel (may be null) is raised. The
    // received descriptors belong to the caller. False when the reader ended or was killed
    // without answering: End() says how, once reaped.
    bool Receive(std::vector<std::uint8_t>& bytes, std::vector<int>& fds, const std::shared_ptr<CReadCancel>& cancel);
    // Waits for the reader to exit (after its answer) and reaps it.
    void Finish();
    // Ends the reader at once, once the program has all it wanted from it; it is reaped beside
    // (ProcessReaper.h).
    void Dismiss();
    ReaderEnd End() const { return m_end; }
    int Pid() const { return m_pid; }
    // The signal that ended it, for kOverCpu, kCrashed and kKilled.
    int Signal() const { return m_nSignal; }

    // Reader side: the socket a reader finds its parent on.
    static constexpr int kReaderSocket = 3;
    static bool SendOn(int socket, const std::vector<std::uint8_t>& bytes, const std::vector<int>& fds,
                       int flags = 0);
    // Closes the descriptors a message brought, and forgets them.
    static void CloseFds(std::vector<int>& fds);
    static bool ReceiveOn(int socket, std::vector<std::uint8_t>& bytes, std::vector<int>& fds, int flags = 0);

    // Starts the reader the first read will take, so that its start overlaps the program's own.
    static void StartAhead();
    // From now on the next reader starts after every read (StartNextAhead): for the interactive
    // program, whose previews follow each other. A command that reads once spares itself that.
    static void KeepOneAhead();
    // After a read: starts the next reader of executable when one is kept ahead.
    static void StartNextAhead(const std::string& executable);

    // The reader executable: beside this program, else the one the build tree made.
    static std::string ExecutablePath();

    // The largest message either side sends; pixels are taken apart (image/PixelTake.h).
    static constexpr std::size_t kMaxMessage = std::size_t(1) << 20;

private:
    friend class CSpareReader;
    bool Spawn(const std::string& executable);
    void Kill();
    void Reap(bool killedByUs);

    int m_socket = -1;
    int m_pid = -1;
    int m_nSignal = 0;
    ReaderEnd m_end = ReaderEnd::kRunning;
};
