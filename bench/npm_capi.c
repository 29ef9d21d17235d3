/* The C API's varnolix_lookup_many, native, over the rows of a file, as
 * the npm package calls it in WebAssembly: prints the milliseconds of each
 * of RUNS calls over every row, in JSON, one a line.
 * Usage: npm_capi ROWS_FILE RUNS */
#define _POSIX_C_SOURCE 199309L

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "varnolix/varnolix.h"

static double now_ms(void) {
    struct timespec at;
    clock_gettime(CLOCK_MONOTONIC, &at);
    return (double)at.tv_sec * 1e3 + (double)at.tv_nsec / 1e6;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fputs("usage: npm_capi ROWS_FILE RUNS\n", stderr);
        return 2;
    }
    FILE* file = fopen(argv[1], "rb");
    if (file == NULL || fseek(file, 0, SEEK_END) != 0) {
        perror(argv[1]);
        return 1;
    }
    const long size = ftell(file);
    char* rows = malloc((size_t)size);
    rewind(file);
    if (size < 0 || rows == NULL || fread(rows, 1, (size_t)size, file) != (size_t)size) {
        perror(argv[1]);
        return 1;
    }
    fclose(file);
    size_t capacity = 0;
    char* out = NULL;
    const int runs = atoi(argv[2]);
    for (int run = 0; run < runs; ++run) {
        size_t needed = 0;
        double start = now_ms();
        varnolix_result result = varnolix_lookup_many(rows, (size_t)size, VARNOLIX_FORM_JSON, out, capacity, &needed);
        if (result == VARNOLIX_BUFFER_TOO_SMALL) {
            /* Only the call whose answer fits is timed. */
            free(out);
            capacity = needed;
            out = malloc(capacity);
            if (out == NULL) {
                fputs("npm_capi: out of memory\n", stderr);
                return 1;
            }
            start = now_ms();
            result = varnolix_lookup_many(rows, (size_t)size, VARNOLIX_FORM_JSON, out, capacity, &needed);
        }
        const double time = now_ms() - start;
        if (result != VARNOLIX_OK) {
            fprintf(stderr, "npm_capi: %s\n", varnolix_result_text(result));
            return 1;
        }
        printf("%.3f\n", time);
    }
    free(out);
    free(rows);
    return 0;
}
