/*
 * The C API as a C program sees it: its answers are varnolix-lookup's,
 * buffers are the caller's and never overrun, sizes are told, bad arguments
 * are refused with a code, and threads may call it at once.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <threads.h>

#include "varnolix/varnolix.h"

static int failures = 0;

#define CHECK(condition)                                                        \
    do {                                                                        \
        if (!(condition)) {                                                     \
            fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                         \
        }                                                                       \
    } while (0)

/* Looks `number` up in `form` into a buffer of its own; the caller frees it. */
static char* lookup(const char* number, size_t length, varnolix_form form) {
    size_t needed = 0;
    if (varnolix_lookup(number, length, form, NULL, 0, &needed) != VARNOLIX_BUFFER_TOO_SMALL) {
        return NULL;
    }
    char* out = malloc(needed);
    if (out == NULL || varnolix_lookup(number, length, form, out, needed, NULL) != VARNOLIX_OK) {
        free(out);
        return NULL;
    }
    return out;
}

static void answers(void) {
    char* json = lookup("粤BD12345", strlen("粤BD12345"), VARNOLIX_FORM_JSON);
    CHECK(json != NULL && strcmp(json,
                                 "{\"input\":\"粤BD12345\",\"status\":\"found\",\"prefix\":\"粤B\",\"kind\":\"new-energy\","
                                 "\"energy\":\"battery-electric\",\"province\":\"广东省\",\"province_name\":\"广东省\",\"province_code\":\"440000\",\"region\":\"深圳市\","
                                 "\"current\":{\"area\":\"深圳市\",\"code\":\"440300\",\"status\":\"current\","
                                 "\"seat\":{\"lat\":22.55,\"lon\":114.05}},"
                                 "\"lines\":[\"粤B广东省（粤）深圳市\"]}") == 0);
    free(json);

    char* plain = lookup("鄂F12345", strlen("鄂F12345"), VARNOLIX_FORM_PLAIN);
    CHECK(plain != NULL && strcmp(plain, "鄂F12345\tfound\tregular\t鄂F湖北省（鄂）襄樊市\t\t襄阳市\t420600\t鄂F\t湖北省\t\trenamed\t湖北省\t420000\t") == 0);
    /* As many columns as the schema names. */
    size_t tabs = 0;
    for (const char* c = varnolix_plain_columns(); *c != '\0'; ++c) {
        tabs += *c == '\t';
    }
    size_t answer_tabs = 0;
    for (const char* c = plain; c != NULL && *c != '\0'; ++c) {
        answer_tabs += *c == '\t';
    }
    CHECK(tabs == 13 && answer_tabs == tabs);
    free(plain);

    /* No plate at all is an answer, with its code; so are bytes that are no UTF-8 and a NUL. */
    char* invalid = lookup("\xFF", 1, VARNOLIX_FORM_JSON);
    CHECK(invalid != NULL && strstr(invalid, "\"error_code\":\"invalid-utf8\"") != NULL);
    free(invalid);
    char* nul = lookup("粤B\0" "12345", strlen("粤B") + 6, VARNOLIX_FORM_JSON);
    CHECK(nul != NULL && strstr(nul, "\"input\":\"粤B\\u000012345\"") != NULL);
    free(nul);
    /* A megabyte is a row too long, answered at once. */
    char* big = malloc(1 << 20);
    if (big != NULL) {
        memset(big, '9', 1 << 20);
        char* too_long = lookup(big, 1 << 20, VARNOLIX_FORM_JSON);
        CHECK(too_long != NULL && strstr(too_long, "\"error_code\":\"too-long\"") != NULL);
        free(too_long);
        free(big);
    }
    /* An empty number: the text may be NULL then. */
    char* empty = lookup(NULL, 0, VARNOLIX_FORM_PLAIN);
    CHECK(empty != NULL && strcmp(empty, "\tinvalid\t\t\tempty plate number\t\t\t\t\t\t\t\t\t") == 0);
    free(empty);
}

static void queries(void) {
    char out[512];
    size_t needed = 0;
    CHECK(varnolix_query_plate("京", strlen("京"), "a", 1, out, sizeof out, &needed) == VARNOLIX_OK);
    CHECK(strcmp(out, "{\"input\":\"京a\",\"status\":\"found\",\"lines\":[\"京A北京市（京）北京市\"]}") == 0);
    CHECK(needed == strlen(out) + 1);
    CHECK(varnolix_query_place("无此地", strlen("无此地"), out, sizeof out, NULL) == VARNOLIX_OK);
    CHECK(strcmp(out, "{\"input\":\"无此地\",\"status\":\"not-found\",\"lines\":[]}") == 0);
    CHECK(varnolix_areas("儋州", strlen("儋州"), out, sizeof out, NULL) == VARNOLIX_OK);
    CHECK(strncmp(out, "{\"prefix\":\"琼F\",\"current\":{\"area\":\"儋州市\",\"code\":\"460400\"", 62) == 0);
    CHECK(strlen(out) > 0 && out[strlen(out) - 1] == '\n');
    CHECK(varnolix_areas("无此地", strlen("无此地"), out, sizeof out, NULL) == VARNOLIX_OK && out[0] == '\0');
    /* Many numbers: a row each, as each alone; a carriage return before a line feed is no part of a number. */
    const char many[] = "粤B12345\r\n使189001\n\nZB00221";
    CHECK(varnolix_lookup_many(many, strlen(many), VARNOLIX_FORM_PLAIN, out, sizeof out, NULL) == VARNOLIX_OK);
    char* rows[4] = {
        lookup("粤B12345", strlen("粤B12345"), VARNOLIX_FORM_PLAIN), lookup("使189001", strlen("使189001"), VARNOLIX_FORM_PLAIN),
        lookup("", 0, VARNOLIX_FORM_PLAIN), lookup("ZB00221", strlen("ZB00221"), VARNOLIX_FORM_PLAIN)};
    char joined[512] = "";
    for (int i = 0; i < 4; ++i) {
        CHECK(rows[i] != NULL && strlen(joined) + strlen(rows[i]) + 2 < sizeof joined);
        if (rows[i] != NULL && strlen(joined) + strlen(rows[i]) + 2 < sizeof joined) {
            strcat(joined, rows[i]);
            strcat(joined, "\n");
        }
        free(rows[i]);
    }
    CHECK(strcmp(out, joined) == 0);
    CHECK(varnolix_lookup_many(NULL, 0, VARNOLIX_FORM_JSON, out, sizeof out, NULL) == VARNOLIX_OK && out[0] == '\0');
    /* The search box: what a text is taken for. */
    CHECK(varnolix_search("襄阳", strlen("襄阳"), out, sizeof out, NULL) == VARNOLIX_OK &&
          strncmp(out, "{\"query\":\"襄阳\",\"kind\":\"area\",\"people\":{\"headline\":\"鄂F · 湖北省襄阳市\"", 81) == 0);
    char* found = NULL;
    size_t size = 0;
    CHECK(varnolix_search("420600", 6, NULL, 0, &size) == VARNOLIX_BUFFER_TOO_SMALL && (found = malloc(size)) != NULL);
    CHECK(found != NULL && varnolix_search("420600", 6, found, size, NULL) == VARNOLIX_OK &&
          strncmp(found, "{\"query\":\"420600\",\"kind\":\"division-code\"", 39) == 0);
    free(found);
    /* The keyboard's keys, and those that may follow a number typed so far. */
    CHECK(strncmp(varnolix_keyboard(), "{\"heads\":[\"藏\",", 15) == 0 && strstr(varnolix_keyboard(), "\"应急\"]}") != NULL);
    CHECK(varnolix_keys("粤B12345", strlen("粤B12345"), out, sizeof out, NULL) == VARNOLIX_OK && strcmp(out, "[\"D\",\"F\"]") == 0);
    CHECK(varnolix_keys("挂", strlen("挂"), out, sizeof out, NULL) == VARNOLIX_OK && strcmp(out, "[]") == 0);
}

static void words(void) {
    char out[128];
    size_t needed = 0;
    CHECK(varnolix_label("new-energy", 10, out, sizeof out, &needed) == VARNOLIX_OK && strcmp(out, "新能源") == 0);
    CHECK(varnolix_label("yellow-green", 12, out, sizeof out, &needed) == VARNOLIX_OK && strcmp(out, "黄绿色") == 0);
    CHECK(needed == strlen("新能源") + 1);
    CHECK(varnolix_label("no-province", 11, out, sizeof out, NULL) == VARNOLIX_OK && strcmp(out, "号码不以省份简称开头") == 0);
    CHECK(varnolix_label("no-such-code", 12, out, sizeof out, NULL) == VARNOLIX_NOT_FOUND && out[0] == '\0');
    CHECK(strstr(varnolix_schema(), "\"not-a-plate-shape\":{\"text\":\"not a valid plate number shape\",\"label\":") != NULL);
    CHECK(strstr(varnolix_schema(), "{\"name\":\"seat\",\"json\":\"current.seat\",") != NULL &&
          strstr(varnolix_schema(), "\"label\":\"驻地坐标\"}") != NULL);
    CHECK(strncmp(varnolix_plain_columns(), "input\tstatus\tkind\t", 18) == 0);
    CHECK(strncmp(varnolix_table_columns(), "status\tkind\tprefix\t", 19) == 0);
    CHECK(strlen(varnolix_version()) > 0 && strchr(varnolix_version(), '.') != NULL);
    CHECK(strstr(varnolix_data_dates(), "\"table\":\"") != NULL);
    CHECK(strcmp(varnolix_result_text(VARNOLIX_BUFFER_TOO_SMALL), "buffer too small") == 0);
    CHECK(strcmp(varnolix_result_text((varnolix_result)99), "unknown result") == 0);
}

static void buffers(void) {
    /* Too small: nothing but an empty text, and the size needed. */
    char out[8];
    memset(out, 'x', sizeof out);
    size_t needed = 0;
    CHECK(varnolix_lookup("粤B12345", strlen("粤B12345"), VARNOLIX_FORM_JSON, out, sizeof out, &needed) ==
          VARNOLIX_BUFFER_TOO_SMALL);
    CHECK(out[0] == '\0' && out[1] == 'x' && needed > sizeof out);
    /* Exactly the size needed is enough; one byte less is not. */
    char* exact = malloc(needed);
    CHECK(exact != NULL && varnolix_lookup("粤B12345", strlen("粤B12345"), VARNOLIX_FORM_JSON, exact, needed, NULL) ==
                               VARNOLIX_OK);
    CHECK(exact != NULL && strlen(exact) + 1 == needed);
    CHECK(exact != NULL && varnolix_lookup("粤B12345", strlen("粤B12345"), VARNOLIX_FORM_JSON, exact, needed - 1,
                                           NULL) == VARNOLIX_BUFFER_TOO_SMALL);
    free(exact);
    /* Bad arguments are refused with a code, never a crash. */
    CHECK(varnolix_lookup(NULL, 3, VARNOLIX_FORM_JSON, out, sizeof out, NULL) == VARNOLIX_INVALID_ARGUMENT);
    CHECK(varnolix_lookup("粤B1", 4, (varnolix_form)7, out, sizeof out, NULL) == VARNOLIX_INVALID_ARGUMENT);
    CHECK(varnolix_lookup("粤B1", 4, VARNOLIX_FORM_JSON, NULL, 10, NULL) == VARNOLIX_INVALID_ARGUMENT);
    CHECK(varnolix_label(NULL, 2, out, sizeof out, NULL) == VARNOLIX_INVALID_ARGUMENT);
    CHECK(varnolix_query_plate(NULL, 1, "A", 1, out, sizeof out, NULL) == VARNOLIX_INVALID_ARGUMENT);
    CHECK(varnolix_areas(NULL, 5, out, sizeof out, NULL) == VARNOLIX_INVALID_ARGUMENT);
    CHECK(varnolix_lookup_many("1", 1, (varnolix_form)7, out, sizeof out, NULL) == VARNOLIX_INVALID_ARGUMENT);
    CHECK(varnolix_search(NULL, 1, out, sizeof out, NULL) == VARNOLIX_INVALID_ARGUMENT);
    CHECK(varnolix_keys(NULL, 1, out, sizeof out, NULL) == VARNOLIX_INVALID_ARGUMENT);
}

/* Threads answer at once, each what one thread alone answers. */
enum { Threads = 4, Rounds = 2000 };
static const char* const Numbers[] = {"粤B12345", "鄂F12345", "使189001", "粤", "\xFF", "沪AD12345", "京Z1"};
static char* expected[sizeof Numbers / sizeof Numbers[0]];

static int worker(void* argument) {
    (void)argument;
    int wrong = 0;
    char out[1024];
    for (int round = 0; round < Rounds; ++round) {
        const size_t i = (size_t)round % (sizeof Numbers / sizeof Numbers[0]);
        if (varnolix_lookup(Numbers[i], strlen(Numbers[i]), VARNOLIX_FORM_JSON, out, sizeof out, NULL) !=
                VARNOLIX_OK ||
            strcmp(out, expected[i]) != 0) {
            ++wrong;
        }
    }
    return wrong;
}

static void threads(void) {
    for (size_t i = 0; i < sizeof Numbers / sizeof Numbers[0]; ++i) {
        expected[i] = lookup(Numbers[i], strlen(Numbers[i]), VARNOLIX_FORM_JSON);
        CHECK(expected[i] != NULL);
    }
    thrd_t threads[Threads];
    for (int t = 0; t < Threads; ++t) {
        CHECK(thrd_create(&threads[t], worker, NULL) == thrd_success);
    }
    for (int t = 0; t < Threads; ++t) {
        int wrong = -1;
        CHECK(thrd_join(threads[t], &wrong) == thrd_success && wrong == 0);
    }
    for (size_t i = 0; i < sizeof Numbers / sizeof Numbers[0]; ++i) {
        free(expected[i]);
    }
}

int main(void) {
    answers();
    queries();
    words();
    buffers();
    threads();
    if (failures > 0) {
        fprintf(stderr, "%d checks failed\n", failures);
        return 1;
    }
    puts("C API: every check passed");
    return 0;
}
