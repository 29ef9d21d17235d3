/*
 * Varnolix for programs in any language: where a Chinese vehicle licence
 * plate comes from, answered by the same library as varnolix-lookup, in the
 * same forms, with the same stable codes.
 *
 * C11. Text in is UTF-8, given with its length in bytes (it need not end in
 * NUL, and may hold NUL); text out is UTF-8.
 *
 * Threads: every function may be called from any number of threads at
 * once. What they answer from (the 2018 table, today's areas, the texts of
 * every prefix) is made once, on the first call that needs it, and only
 * read after; no call keeps state of its own between calls.
 *
 * Buffers: a function that gives an answer writes it into a buffer the
 * caller owns, `out` of `capacity` bytes, and sets `*needed` (when `needed`
 * is not NULL) to the bytes the whole answer takes, its terminating NUL
 * included. When the answer fits it is written NUL-terminated and the call
 * returns VARNOLIX_OK; when it does not, the call writes nothing but, where
 * capacity allows, an empty text, and returns VARNOLIX_BUFFER_TOO_SMALL, so
 * that the caller may call again with `*needed` bytes. `out` may be NULL
 * when `capacity` is 0, to ask for the size alone.
 *
 * Errors: no call ever lets a C++ exception out, aborts or exits; each
 * returns one of the codes below.
 */
#ifndef VARNOLIX_VARNOLIX_H
#define VARNOLIX_VARNOLIX_H

#include <stddef.h>

#if defined(_WIN32)
#define VARNOLIX_API
#elif defined(__GNUC__)
#define VARNOLIX_API __attribute__((visibility("default")))
#else
#define VARNOLIX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* What a call came to. The numbers are stable. */
typedef enum varnolix_result {
    VARNOLIX_OK = 0,               /* done; the answer is in the buffer */
    VARNOLIX_BUFFER_TOO_SMALL = 1, /* the answer takes *needed bytes: call again with that many */
    VARNOLIX_INVALID_ARGUMENT = 2, /* a NULL pointer where text or a buffer is needed, or an unknown form */
    VARNOLIX_NOT_FOUND = 3,        /* a code the library does not know */
    VARNOLIX_OUT_OF_MEMORY = 4,    /* the system gave no memory for the answer */
    VARNOLIX_INTERNAL_ERROR = 5,   /* a fault of the library itself */
    /* No result: it makes every int a value of the type, so that no number
     * a caller passes is out of its range. */
    VARNOLIX_RESULT_RANGE_ = 0x7FFFFFFF
} varnolix_result;

/* The forms of an answer row, as varnolix-lookup prints them. */
typedef enum varnolix_form {
    VARNOLIX_FORM_JSON = 0,  /* one JSON object, as varnolix-lookup --json prints it */
    VARNOLIX_FORM_PLAIN = 1, /* the plain row's columns (varnolix_plain_columns()), tab-separated */
    /* No form: as VARNOLIX_RESULT_RANGE_, for any int a caller passes. */
    VARNOLIX_FORM_RANGE_ = 0x7FFFFFFF
} varnolix_form;

/* Returns a short English text for `result` ("buffer too small"); "unknown
 * result" for a number that is no varnolix_result. Never NULL. */
VARNOLIX_API const char* varnolix_result_text(varnolix_result result);

/* Returns the library's version, "1.01.20180115" (MAJOR.MINOR and the 2018
 * table's date). Never NULL; lives as long as the library. */
VARNOLIX_API const char* varnolix_version(void);

/* Returns the dates of the data answers are made from, as one JSON object:
 * {"table":"2018-01-15","prefixList":…,"divisionList":…,"newestAddition":…}.
 * Never NULL; lives as long as the library. */
VARNOLIX_API const char* varnolix_data_dates(void);

/* Returns the names of the plain row's columns in their order, separated by
 * tabs ("input\tstatus\t…"); varnolix_table_columns() those of the columns a
 * table gains. Never NULL; live as long as the library. */
VARNOLIX_API const char* varnolix_plain_columns(void);
VARNOLIX_API const char* varnolix_table_columns(void);

/* Returns every field of an answer with its meaning and Chinese heading,
 * and every code an answer carries with its English text and Chinese
 * label, as one JSON object: {"fields":[{"name":…,"json":…,"meaning":…,"label":…},…],
 * "codes":{"kind":{"regular":{"text":…,"label":…},…},"energy":{…},
 * "status":{…},"area_status":{…},"error":{…},"note":{…},"colour":{…},
 * "query":{…}}} ("query" says what a search text is taken for). Never NULL;
 * lives as long as the library. */
VARNOLIX_API const char* varnolix_schema(void);

/* Writes the Chinese label of `code` (of `length` bytes): any kind, energy,
 * status, area status, error or note code an answer carries ("new-energy"
 * gives 新能源). Returns VARNOLIX_NOT_FOUND, writing an empty text where
 * capacity allows, for any other text. */
VARNOLIX_API varnolix_result varnolix_label(const char* code, size_t length, char* out, size_t capacity,
                                            size_t* needed);

/* Writes the answer to the plate number `number` (`length` bytes) as people
 * write it (粤B12345, 粤b, 粤B·12345, 粤Ｂ１２３４５, 使189001 …), in `form`,
 * without a line break: exactly the row varnolix-lookup prints for it as an
 * argument. A text that is no plate number, or not UTF-8, is answered too,
 * as invalid with its reason: that is an answer, not an error. */
VARNOLIX_API varnolix_result varnolix_lookup(const char* number, size_t length, varnolix_form form, char* out,
                                             size_t capacity, size_t* needed);

/* Writes the window's plate query for `abbreviation` and `letter` as one
 * JSON object {"input":…,"status":"found" or "not-found","lines":[…]}, the
 * table lines that hold the prefix, in table order; none when nothing
 * matched (a window shows its own line there, as varnolix-lookup --plate
 * does). Bytes that are not UTF-8 are read as U+FFFD. */
VARNOLIX_API varnolix_result varnolix_query_plate(const char* abbreviation, size_t abbreviation_length,
                                                  const char* letter, size_t letter_length, char* out, size_t capacity,
                                                  size_t* needed);

/* Writes the window's place query for `place` in the same form: every line
 * that mentions the place. */
VARNOLIX_API varnolix_result varnolix_query_place(const char* place, size_t length, char* out, size_t capacity,
                                                  size_t* needed);

/* Writes today's areas that `query` names (a place, a former name or the
 * beginning of a division code), one JSON object per line, each line ending
 * in a line break, as varnolix-lookup --json --area prints them; an empty
 * text when none is named. */
VARNOLIX_API varnolix_result varnolix_areas(const char* query, size_t length, char* out, size_t capacity,
                                            size_t* needed);

/* Writes the answers to many plate numbers, the lines of `numbers` (`length`
 * bytes; a line ends at a line feed, with or without a carriage return
 * before it, and a last line feed ends the last line), in `form`: one row
 * per line, each ending in a line break, exactly as varnolix_lookup answers
 * each line alone; an empty text for an empty `numbers`. */
VARNOLIX_API varnolix_result varnolix_lookup_many(const char* numbers, size_t length, varnolix_form form, char* out,
                                                  size_t capacity, size_t* needed);

/* Writes what the search text `text` asks for and its answer, as one JSON
 * object, exactly as varnolix-lookup --json --search prints it without the
 * line break: {"query":…,"kind":…,"answer":{…},"people":{"headline":…,
 * "sentences":[…]},"areas":[…],"lines":[…]}. "kind" is a code of the
 * "query" family: a plate number, a prefix, a province, a place, an area or
 * a division code, or "nothing" for a text of separators alone. */
VARNOLIX_API varnolix_result varnolix_search(const char* text, size_t length, char* out, size_t capacity,
                                             size_t* needed);

/* Returns the keys of a plate keyboard as one JSON object,
 * {"heads":["京",…,"使","WJ","民航"],"serials":["A",…,"9"],"suffixes":["挂",…,"应急"]},
 * each key a text to add to the number typed so far. Never NULL; lives as
 * long as the library. */
VARNOLIX_API const char* varnolix_keyboard(void);

/* Writes the keys of varnolix_keyboard() that may come after `text`, the
 * number typed so far, as a JSON array in the keyboard's order: those after
 * which some plate number the grammar reads (or a bare prefix) may still be
 * typed. [] after a text no plate number begins with. */
VARNOLIX_API varnolix_result varnolix_keys(const char* text, size_t length, char* out, size_t capacity, size_t* needed);

#ifdef __cplusplus
}
#endif

#endif /* VARNOLIX_VARNOLIX_H */
