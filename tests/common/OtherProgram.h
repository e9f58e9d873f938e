#pragma once
// Another running copy of the program (or another program), played by a child process: the test sends it
// commands one line at a time and it answers each with one line. Its locks are a process's own, so nothing
// the test opens or closes in its own process can take them away, as it could from a connection of the
// test's process.
#include <QByteArray>

#include <cerrno>
#include <csignal>
#include <exception>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

class TOtherProgram
{
public:
    // run answers one command (without its line end) in the child; an exception answers "error: " and what
    // it says.
    explicit TOtherProgram(const std::function<QByteArray(const QByteArray &command)> &run)
    {
        int toChild[2];
        int fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0)
            return;
        if (::pipe2(fromChild, O_CLOEXEC) != 0) {
            ::close(toChild[0]);
            ::close(toChild[1]);
            return;
        }
        FPid = ::fork();
        if (FPid == 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            serve(toChild[0], fromChild[1], run);
            ::_exit(0);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        FTo = toChild[1];
        FFrom = fromChild[0];
    }

    // Ends the child however far it got: the kernel lets go of whatever it held.
    ~TOtherProgram()
    {
        if (FTo >= 0)
            ::close(FTo);
        if (FFrom >= 0)
            ::close(FFrom);
        if (FPid > 0) {
            ::kill(FPid, SIGKILL);
            int status = 0;
            while (::waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }

    TOtherProgram(const TOtherProgram &) = delete;
    TOtherProgram &operator=(const TOtherProgram &) = delete;

    pid_t pid() const { return FPid; }

    // The child's answer to command; "no answer" when it has gone or said nothing within a minute.
    QByteArray ask(const QByteArray &command) { return send(command) ? answer() : "no answer"; }

    // Sends a command without waiting for its answer; false when the child has gone.
    bool send(const QByteArray &command)
    {
        const QByteArray line = command + '\n';
        return FTo >= 0 && ::write(FTo, line.constData(), size_t(line.size())) == line.size();
    }

    // The answer to the command sent last; "no answer" when the child has gone or said nothing within a
    // minute.
    QByteArray answer()
    {
        QByteArray answer;
        char c = 0;
        for (;;) {
            pollfd ready{FFrom, POLLIN, 0};
            const int got = ::poll(&ready, 1, 60000);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0 || ::read(FFrom, &c, 1) != 1)
                return "no answer";
            if (c == '\n')
                return answer;
            answer += c;
        }
    }

private:
    static void serve(int in, int out, const std::function<QByteArray(const QByteArray &)> &run)
    {
        QByteArray command;
        char c = 0;
        for (;;) {
            const ssize_t got = ::read(in, &c, 1);
            if (got < 0 && errno == EINTR)
                continue;
            if (got != 1)
                return; // the test has gone
            if (c != '\n') {
                command += c;
                continue;
            }
            QByteArray answer;
            try {
                answer = run(command);
            } catch (const std::exception &e) {
                answer = QByteArray("error: ") + e.what();
            }
            answer.replace('\n', ' ');
            answer += '\n';
            if (::write(out, answer.constData(), size_t(answer.size())) != answer.size())
                return;
            command.clear();
        }
    }

    pid_t FPid = -1;
    int FTo = -1;
    int FFrom = -1;
};
