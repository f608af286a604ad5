#pragma once
// A child process whose system calls of a chosen kind are stopped by a seccomp filter: killed at the call (a
// crash or a kill at that exact step of a save), or replaced by a function of the test's that runs in its
// place (another user's move at that step). Linux on x86-64 only; elsewhere the child is not run.
#include <functional>
#include <initializer_list>
#include <string>

namespace tavrel::test {

enum class ChildEnd {
    KilledAtTheCall,  // the system ended the child at its first such call
    Ended,            // the child ended by itself: its code is the work's
    NoFilter,         // no filter could be set here (the test skips)
};

// Runs `work` in a child that the system kills at its first call of one of `calls` (SYS_ numbers).
ChildEnd RunKilledAt(std::initializer_list<long> calls, const std::function<void()>& work);

// Runs `work` in a child in which every call of one of `calls` runs `instead` and returns 0 without being
// made. `code` is the work's return value once the child ended by itself.
ChildEnd RunWithCallsReplaced(std::initializer_list<long> calls, void (*instead)(),
                              const std::function<int()>& work, int& code);

// The same, but each such call returns what `answer` gives (0, or a negative error number: -EIO fails it).
ChildEnd RunWithCallsAnswered(std::initializer_list<long> calls, long (*answer)(),
                              const std::function<int()>& work, int& code);

// Runs `work` in a child in which every call of one of `calls` fails with `error` (ENOSPC: a full disk)
// without being made. `code` is the work's return value once the child ended by itself.
ChildEnd RunWithCallsFailing(std::initializer_list<long> calls, int error, const std::function<int()>& work,
                             int& code);

// Runs `work` in a child that the system kills at its first write into a file in `folder` (by the file its
// handle reaches): the other writes (to memory, a pipe, another folder) are made.
ChildEnd RunKilledAtWriteInto(const std::string& folder, const std::function<void()>& work);

// Runs `work` in a child that stops itself (SIGSTOP) at its first call of one of `calls`, before the call is
// made: a process of the user's halted inside that step (Ctrl-Z, a debugger). The child, once it has stopped;
// -1 when no filter could be set here or the child ended without reaching such a call. Kill and reap it.
int StartStoppedAt(std::initializer_list<long> calls, const std::function<void()>& work);

// In the calling process (a child the test made), for the rest of its life: every open of a file without a
// name (O_TMPFILE) fails with EOPNOTSUPP, as on vfat, exFAT, NFS, SMB and FUSE; or every call `call` fails
// with `error`. False where no filter can be set.
bool RefuseUnnamedFilesHere();
bool RefuseCallHere(long call, int error);

// While it lives, every child that the functions above make refuses files without a name as well.
class UnnamedFilesRefusedInChildren {
public:
    explicit UnnamedFilesRefusedInChildren(bool refused = true);
    ~UnnamedFilesRefusedInChildren();
    UnnamedFilesRefusedInChildren(const UnnamedFilesRefusedInChildren&) = delete;
    UnnamedFilesRefusedInChildren& operator=(const UnnamedFilesRefusedInChildren&) = delete;

private:
    bool before_;
};

}  // namespace tavrel::test
