/* Baseline of the comparison: the cost of creating N files of S bytes in a
   fresh directory with open, write and close, the least a program that
   writes one file per table must pay.
   usage: create_files DIR N S   (DIR must not exist yet) */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char **argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: create_files DIR N S\n");
        return 2;
    }
    const char *dir = argv[1];
    long n = strtol(argv[2], NULL, 10);
    long size = strtol(argv[3], NULL, 10);
    if (n < 0 || size < 0) {
        fprintf(stderr, "create_files: N and S must not be negative\n");
        return 2;
    }
    if (mkdir(dir, 0777) != 0) {
        fprintf(stderr, "create_files: %s: %s\n", dir, strerror(errno));
        return 1;
    }
    char *content = malloc(size > 0 ? (size_t)size : 1);
    if (content == NULL) return 1;
    /* Text lines like a generated input file's. */
    for (long i = 0; i < size; ++i) content[i] = (i % 41 == 40) ? '\n' : 'x';
    size_t dlen = strlen(dir);
    char *path = malloc(dlen + 32);
    if (path == NULL) return 1;
    for (long i = 1; i <= n; ++i) {
        snprintf(path, dlen + 32, "%s/t%04ld.gjf", dir, i);
        int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (fd < 0) {
            fprintf(stderr, "create_files: %s: %s\n", path, strerror(errno));
            return 1;
        }
        const char *p = content;
        size_t left = (size_t)size;
        while (left > 0) {
            ssize_t put = write(fd, p, left);
            if (put < 0) {
                if (errno == EINTR) continue;
                fprintf(stderr, "create_files: %s: %s\n", path, strerror(errno));
                return 1;
            }
            p += put;
            left -= (size_t)put;
        }
        if (close(fd) != 0) {
            fprintf(stderr, "create_files: %s: %s\n", path, strerror(errno));
            return 1;
        }
    }
    free(path);
    free(content);
    return 0;
}
