/* The floor of bench/run: one small sample file converted by a static C
   program with the fewest system calls (open, read, open, write the file,
   write the summary line; the kernel closes) and no checks. Its output is
   quarnel's, byte for byte; inputs up to 1 MiB. */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static unsigned char b[44 + (1 << 20)];

static void le(unsigned char* p, unsigned long v, int n)
{
    while (n--)
        *p++ = v & 0xff, v >>= 8;
}

int main(int argc, char** argv)
{
    long n = read(open(argv[argc - 1], O_RDONLY), b + 28, sizeof b - 28) - 16; /* samples land at 44 */
    unsigned long len = b[32] | b[33] << 8 | b[34] << 16 | (unsigned long)b[35] << 24;
    unsigned long rate = b[36] | b[37] << 8 | b[38] << 16 | (unsigned long)b[39] << 24, w = b[40];
    char out[4096], line[4200];
    for (long i = 44; w != 16 && i < 44 + n; i++)
        b[i] ^= 0x80;
    memcpy(b, "RIFF", 4), le(b + 4, len + 36, 4), memcpy(b + 8, "WAVEfmt ", 8), le(b + 16, 16, 4);
    le(b + 20, 1, 2), le(b + 22, 1, 2), le(b + 24, rate, 4), le(b + 28, w == 16 ? rate * 2 : rate, 4);
    le(b + 32, w == 16 ? 2 : 1, 2), le(b + 34, w, 2), memcpy(b + 36, "data", 4), le(b + 40, len, 4);
    snprintf(out, sizeof out, "%.*s.WAV", (int)(strrchr(argv[argc - 1], '.') - argv[argc - 1]), argv[argc - 1]);
    write(open(out, O_WRONLY | O_CREAT | O_TRUNC, 0666), b, 44 + (w == 16 ? n & ~1L : n));
    write(1, line,
          snprintf(line, sizeof line, "%-12s %luHz, %lu bits, %llu samples\n", out, rate, w, w ? len * 8ULL / w : len));
    return 0;
}
