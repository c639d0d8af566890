/* Runs a program with its standard input from a file and its standard output
   into a pipe, reads that output until the kill hint of the pause appears,
   sends SIGTERM to the process the hint names and waits for the program to
   end: parvolite's run to its pause without a shell, grep and kill around it
   (the program may be a wrapper such as time that runs parvolite). Exits
   with the program's status (1 when it could not be run, or ended by a
   signal).
   usage: to_pause INPUT PROGRAM [ARG...] */
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: to_pause INPUT PROGRAM [ARG...]\n");
        return 2;
    }
    int in = open(argv[1], O_RDONLY);
    int out[2];
    if (in < 0 || pipe(out) != 0) {
        perror("to_pause");
        return 1;
    }
    pid_t child = fork();
    if (child < 0) {
        perror("to_pause: fork");
        return 1;
    }
    if (child == 0) {
        dup2(in, 0);
        dup2(out[1], 1);
        close(in);
        close(out[0]);
        close(out[1]);
        execv(argv[2], argv + 2);
        perror("to_pause: exec");
        _exit(127);
    }
    close(in);
    close(out[1]);
    /* The hint may be cut by a read: the last bytes of one read are kept in
       front of the next. */
    static const char hint[] = "execute 'kill -15 ";
    const size_t keep = sizeof hint - 1 + 24; /* the hint, its number and ' */
    char buf[65536 + 64];
    size_t held = 0;
    int sent = 0;
    for (;;) {
        ssize_t got = read(out[0], buf + held, sizeof buf - held - 1);
        if (got < 0) continue;
        if (got == 0) break;
        size_t n = held + (size_t)got;
        buf[n] = '\0';
        const char *at = sent ? NULL : memmem(buf, n, hint, sizeof hint - 1);
        long pid = 0;
        char end = 0;
        if (at != NULL && sscanf(at + sizeof hint - 1, "%ld%c", &pid, &end) == 2 && end == '\'' && pid > 0) {
            kill((pid_t)pid, SIGTERM);
            sent = 1;
        }
        held = n < keep ? n : keep;
        memmove(buf, buf + n - held, held);
    }
    int status = 0;
    if (waitpid(child, &status, 0) < 0) return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
