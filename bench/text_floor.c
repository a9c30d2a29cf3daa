/* The floor of bench/texts: the same pages and index as panelcast-cli
 * convert -j 1 of texts that are plain ASCII without line feeds (every page
 * 55 bytes of the text, the last one what is left), written the cheapest
 * way: each input read with one open, read and close, each page made under
 * its own name with one open, write and close, one index write a text.
 * No scratch names, no journal: nothing of what the real run promises when
 * it is stopped or the disk is full.
 * Usage: text_floor TEXT.txt...   (writes ./adv, which must exist) */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
    const int adv = open("adv", O_RDONLY | O_DIRECTORY);
    const int index = adv < 0 ? -1 : openat(adv, "advertising.index", O_WRONLY | O_CREAT | O_APPEND, 0666);
    if (index < 0) return perror("adv"), 1;
    static char text[1 << 16], lines[1 << 20];
    for (int i = 1; i < argc; ++i) {
        const int in = open(argv[i], O_RDONLY);
        const ssize_t size = in < 0 ? -1 : read(in, text, sizeof text);
        if (size < 0) return perror(argv[i]), 1;
        close(in);
        const char* base = strrchr(argv[i], '/');
        base = base ? base + 1 : argv[i];
        const int stem = (int)(strlen(base) - 4); /* without ".txt" */
        size_t used = 0;
        for (ssize_t at = 0, page = 1; at < size; at += 55, ++page) {
            char name[512];
            snprintf(name, sizeof name, "%.*s-%02d.txt", stem, base, (int)page);
            const int out = openat(adv, name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
            const size_t n = size - at < 55 ? (size_t)(size - at) : 55;
            if (out < 0 || write(out, text + at, n) != (ssize_t)n) return perror(name), 1;
            close(out);
            used += (size_t)snprintf(lines + used, sizeof lines - used, "%s,6000\n", name);
        }
        if (write(index, lines, used) != (ssize_t)used) return perror("index"), 1;
    }
    return close(index) != 0;
}
