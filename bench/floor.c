/* The floor of the comparison: the reads and creates of a run and nothing
   else, in one thread. It reads FILE to its end in blocks of 256 KiB, as
   parvolite reads a scan output, and between the reads creates N files of S
   bytes in a fresh directory with open, write and close, spread evenly over
   the reads as the tables are spread over the file. A busy machine shows as
   a high floor.
   usage: floor FILE DIR N S   (DIR must not exist yet) */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { block_size = 256 << 10 };

static int fail(const char *what) {
    fprintf(stderr, "floor: %s: %s\n", what, strerror(errno));
    return 1;
}

static int create_one(const char *path, const char *content, size_t size) {
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) return fail(path);
    while (size > 0) {
        ssize_t put = write(fd, content, size);
        if (put < 0) {
            if (errno == EINTR) continue;
            return fail(path);
        }
        content += put;
        size -= (size_t)put;
    }
    return close(fd) != 0 ? fail(path) : 0;
}

int main(int argc, char **argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: floor FILE DIR N S\n");
        return 2;
    }
    const char *dir = argv[2];
    long n = strtol(argv[3], NULL, 10);
    long size = strtol(argv[4], NULL, 10);
    if (n < 0 || size < 0) {
        fprintf(stderr, "floor: N and S must not be negative\n");
        return 2;
    }
    int in = open(argv[1], O_RDONLY);
    if (in < 0) return fail(argv[1]);
    struct stat st;
    if (fstat(in, &st) != 0) return fail(argv[1]);
    if (mkdir(dir, 0777) != 0) return fail(dir);
    char *block = malloc(block_size);
    char *content = malloc(size > 0 ? (size_t)size : 1);
    size_t dlen = strlen(dir);
    char *path = malloc(dlen + 32);
    if (block == NULL || content == NULL || path == NULL) return 1;
    /* Text lines like a generated input file's. */
    for (long i = 0; i < size; ++i) content[i] = (i % 41 == 40) ? '\n' : 'x';
    const long long blocks = st.st_size / block_size + 1;
    long long done = 0;
    long created = 0;
    for (;;) {
        ssize_t got = read(in, block, block_size);
        if (got < 0) {
            if (errno == EINTR) continue;
            return fail(argv[1]);
        }
        if (got > 0) ++done;
        /* The files due after this many blocks; all of them at the end. */
        long due = got == 0 ? n : (long)(done * n / blocks);
        for (; created < due; ++created) {
            snprintf(path, dlen + 32, "%s/t%04ld.gjf", dir, created + 1);
            if (create_one(path, content, (size_t)size) != 0) return 1;
        }
        if (got == 0) break;
    }
    close(in);
    free(path);
    free(content);
    free(block);
    return 0;
}
