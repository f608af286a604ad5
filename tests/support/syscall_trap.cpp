/*
 * Runs a test's work in a forked child under a seccomp filter and turns the way the child ends
 * into a result. A filter kills the child at a chosen call, gives an error number in the kernel,
 * or raises SIGSYS so that a handler here plays the call's part. A handler receives no argument of
 * the test's, so what it needs lies in file-scope variables, set before the filter goes on. A
 * filter cannot be taken off again, which is why the work gets a child of its own; only the two
 * functions ending in Here bind the calling process.
 */
#include "support/syscall_trap.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <vector>

namespace tavrel::test {

namespace {

// Set in the parent before the fork; the child's handler reads the copy it inherited.
int gError = 0;
bool gNoUnnamedFiles = false;

// A raw system call reports failure as a negative number: with ENOSPC (28) this gives -28, which
// the C library turns into -1 and errno 28.
long FailWithError() { return -gError; }

#if defined(__x86_64__)
void (*gInstead)() = nullptr;
long (*gAnswer)() = nullptr;

// The kernel has skipped the call by the time this runs, and the saved RAX becomes the call's
// result on return. SIGSYS is blocked meanwhile, so neither function may make a trapped call
// itself: that would end the child with SIGSYS.
void OnTrap(int, siginfo_t*, void* context) {
    if (gInstead) gInstead();
    static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RAX] = gAnswer ? gAnswer() : 0;
}

// Call numbers differ between architectures, so a call from another one is let through before its
// number is looked at. Each listed call adds a pair: on a match control falls into the return of
// `action`, otherwise it skips one instruction to the next pair. Two calls make 4 + 2 * 2 + 1 = 9
// instructions; an empty list lets everything through.
bool SetFilter(std::initializer_list<long> calls, unsigned action) {
    std::vector<sock_filter> program = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    for (const long call : calls) {
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(call), 0, 1));
        program.push_back(BPF_STMT(BPF_RET | BPF_K, action));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    // Without no_new_privs the kernel refuses a filter from an unprivileged process.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// Filters add up: the kernel runs every one installed and takes the strictest answer, so an allow
// from a later filter does not undo a refusal from an earlier one.
bool Install(std::vector<sock_filter>& program) {
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// open's flags are its second argument, openat's its third.
bool SetUnnamedFilesRefused() {
    // O_TMPFILE also contains the O_DIRECTORY bit, and BPF_JSET matches when any bit is shared, so
    // testing the whole constant would refuse plain opens of folders too.
    constexpr unsigned kTmpFile = 020000000;  // __O_TMPFILE, without which O_TMPFILE is no such open
    // The low 16 bits of the filter's answer carry the error number.
    const unsigned refused = SECCOMP_RET_ERRNO | (EOPNOTSUPP & SECCOMP_RET_DATA);
    // When the call is not openat, the jump of 4 lands on the test for open with the call number
    // still loaded. The load of the flags replaces that number, so each branch ends in its own
    // return.
    std::vector<sock_filter> program = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 4),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kTmpFile, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, refused),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_open, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kTmpFile, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, refused),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    return Install(program);
}

// Runs `child` in a child process; 100 from the child means no filter.
ChildEnd RunChild(const std::function<int()>& child, int& code) {
    // The child works on a copy of memory: what `child` changes in captured variables or globals
    // is lost to the parent, and only the exit status comes back.
    const pid_t pid = ::fork();
    // _exit keeps the child from running the parent's exit handlers or flushing its copied
    // buffers. The status holds 8 bits, so the work's result must lie in 0 to 255 and not be 100.
    if (pid == 0) ::_exit(gNoUnnamedFiles && !SetUnnamedFilesRefused() ? 100 : child());
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return ChildEnd::NoFilter;
    // SIGSYS is the mark of a filter's kill and of the one OnWrite raises itself.
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS) return ChildEnd::KilledAtTheCall;
    // Death by another signal, such as SIGSEGV, counts as ended, with code -1.
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return code == 100 ? ChildEnd::NoFilter : ChildEnd::Ended;
}
#endif

// Runs `work` in a child whose calls of `calls` run `instead` and give what `answer` gives (0 without one)
// without being made.
ChildEnd RunTrapped(std::initializer_list<long> calls, void (*instead)(), long (*answer)(),
                    const std::function<int()>& work, int& code) {
#if defined(__x86_64__)
    return RunChild(
        [&] {
            gInstead = instead;
            gAnswer = answer;
            struct sigaction action {};
            action.sa_sigaction = OnTrap;
            action.sa_flags = SA_SIGINFO;
            // The handler must stand before the filter does: a trapped call without one would kill
            // the child.
            if (::sigaction(SIGSYS, &action, nullptr) != 0 || !SetFilter(calls, SECCOMP_RET_TRAP)) return 100;
            return work();
        },
        code);
#else
    (void)calls;
    (void)instead;
    (void)answer;
    (void)work;
    (void)code;
    return ChildEnd::NoFilter;
#endif
}

}  // namespace

ChildEnd RunKilledAt(std::initializer_list<long> calls, const std::function<void()>& work) {
#if defined(__x86_64__)
    int code = 0;
    return RunChild(
        [&] {
            // The kernel ends the child by itself here, so no handler is needed.
            if (!SetFilter(calls, SECCOMP_RET_KILL_PROCESS)) return 100;
            // An exception leaving here would unwind past the _exit in RunChild, and the child
            // would go on running the caller's code as a second copy of the test.
            try {
                work();
            } catch (...) {
            }
            return 0;
        },
        code);
#else
    (void)calls;
    (void)work;
    return ChildEnd::NoFilter;
#endif
}

#if defined(__x86_64__)
namespace {
// Runs inside the SIGSYS handler, so the child halts with the call not made. If it is continued,
// the handler returns 0 as the call's result.
void StopHere() { ::kill(::getpid(), SIGSTOP); }

// A write made again from the handler carries this in an argument write does not read, and is let through.
constexpr unsigned kMadeAgain = 0x7a11ed;
// A fixed array, so that the handler need not allocate: it may have interrupted the allocator.
// There is no terminator; the length below bounds it.
char gFolder[4096];
std::size_t gFolderLength = 0;

// Asks /proc which file the descriptor reaches, then either ends the child or makes the write on
// its behalf. The call's arguments are in the saved registers: descriptor in RDI, buffer in RSI,
// size in RDX.
void OnWrite(int, siginfo_t*, void* context) {
    auto& registers = static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
    const long fd = registers[REG_RDI];
    char at[64] = "/proc/self/fd/";
    std::size_t n = 14;
    char digits[24];
    std::size_t count = 0;
    // Digits come out last first, so 37 is stored as 7, 3 and copied backwards. The test of
    // `count` lets descriptor 0 still give one digit.
    for (long rest = fd; count == 0 || rest > 0; rest /= 10)
        digits[count++] = static_cast<char>('0' + rest % 10);
    while (count > 0) at[n++] = digits[--count];
    at[n] = '\0';
    char target[4096];
    const ssize_t length = ::readlink(at, target, sizeof target);
    // The slash must follow the folder's name directly: "/tmp/a" matches "/tmp/a/x" but not
    // "/tmp/ab/x". The folder must therefore be given as the kernel spells it, absolute, with
    // links resolved and no slash at the end. A failed readlink gives -1 and the write is made.
    if (length > static_cast<ssize_t>(gFolderLength) && target[gFolderLength] == '/' &&
        std::memcmp(target, gFolder, gFolderLength) == 0) {
        ::signal(SIGSYS, SIG_DFL);
        // SIGSYS is blocked during its own handler, so the raise would only stay pending without
        // this.
        sigset_t sys;
        sigemptyset(&sys);
        sigaddset(&sys, SIGSYS);
        ::sigprocmask(SIG_UNBLOCK, &sys, nullptr);
        ::raise(SIGSYS);
        ::_exit(101);
    }
    // The mark goes in the sixth argument, the one the filter compares; without it this write
    // would be trapped as well.
    const long made = ::syscall(SYS_write, fd, registers[REG_RSI], registers[REG_RDX], 0L, 0L, kMadeAgain);
    registers[REG_RAX] = made < 0 ? -errno : made;
}
}  // namespace
#endif

ChildEnd RunKilledAtWriteInto(const std::string& folder, const std::function<void()>& work) {
#if defined(__x86_64__)
    int code = 0;
    if (folder.size() >= sizeof gFolder) return ChildEnd::NoFilter;
    // Filled before the fork, so the child inherits it.
    std::memcpy(gFolder, folder.data(), folder.size());
    gFolderLength = folder.size();
    return RunChild(
        [&] {
            struct sigaction action {};
            action.sa_sigaction = OnWrite;
            action.sa_flags = SA_SIGINFO;
            // Only SYS_write is examined; other ways to write, such as pwrite64 or writev, pass.
            std::vector<sock_filter> program = {
                BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
                BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_write, 0, 4),
                BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[5])),
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kMadeAgain, 0, 1),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            };
            if (::sigaction(SIGSYS, &action, nullptr) != 0 || !Install(program)) return 100;
            try {
                work();
            } catch (...) {
            }
            return 0;
        },
        code);
#else
    (void)folder;
    (void)work;
    return ChildEnd::NoFilter;
#endif
}

int StartStoppedAt(std::initializer_list<long> calls, const std::function<void()>& work) {
#if defined(__x86_64__)
    // RunChild does not serve here, as it waits for the child's end, while this must return with
    // the child still alive.
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (gNoUnnamedFiles && !SetUnnamedFilesRefused()) ::_exit(100);
        gInstead = StopHere;
        gAnswer = nullptr;
        struct sigaction action {};
        action.sa_sigaction = OnTrap;
        action.sa_flags = SA_SIGINFO;
        if (::sigaction(SIGSYS, &action, nullptr) != 0 || !SetFilter(calls, SECCOMP_RET_TRAP)) ::_exit(100);
        try {
            work();
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    // WUNTRACED makes the wait return at a stop too. A child that ended instead has been reaped by
    // this call.
    if (pid < 0 || ::waitpid(pid, &status, WUNTRACED) != pid) return -1;
    return WIFSTOPPED(status) ? pid : -1;
#else
    (void)calls;
    (void)work;
    return -1;
#endif
}

ChildEnd RunWithCallsFailing(std::initializer_list<long> calls, int error, const std::function<int()>& work,
                             int& code) {
    // Must precede the fork in RunTrapped, or the child would answer with an earlier error.
    gError = error;
    return RunTrapped(calls, nullptr, FailWithError, work, code);
}

ChildEnd RunWithCallsReplaced(std::initializer_list<long> calls, void (*instead)(),
                              const std::function<int()>& work, int& code) {
    return RunTrapped(calls, instead, nullptr, work, code);
}

ChildEnd RunWithCallsAnswered(std::initializer_list<long> calls, long (*answer)(),
                              const std::function<int()>& work, int& code) {
    return RunTrapped(calls, nullptr, answer, work, code);
}

bool RefuseUnnamedFilesHere() {
#if defined(__x86_64__)
    return SetUnnamedFilesRefused();
#else
    return false;
#endif
}

bool RefuseCallHere(long call, int error) {
#if defined(__x86_64__)
    // The kernel gives the error itself, with no handler involved, so the refusal also outlasts an
    // exec, which resets handlers but keeps filters.
    std::vector<sock_filter> program = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(call), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    return Install(program);
#else
    (void)call;
    (void)error;
    return false;
#endif
}

// The earlier value is kept, so nested objects restore it correctly when they go in reverse order.
UnnamedFilesRefusedInChildren::UnnamedFilesRefusedInChildren(bool refused) : before_(gNoUnnamedFiles) {
    gNoUnnamedFiles = refused;
}

UnnamedFilesRefusedInChildren::~UnnamedFilesRefusedInChildren() { gNoUnnamedFiles = before_; }

}  // namespace tavrel::test
