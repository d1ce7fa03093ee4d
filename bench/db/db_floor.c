/*
 * Runs the benchmark's baseline directly on the sqlite3 C API: it opens a database with the
 * caller's schema, writes a batch in one transaction, and reads rows back whole or by path. Both
 * readers copy their rows into one file-wide array, so only one result set exists at a time,
 * whichever handle it came from. Call floor_free_rows after each read and before the next, since a
 * reader replaces the array pointer without freeing the old rows.
 */
#include "db_floor.h"

#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct floor_db {
    sqlite3 *db;
};

/* A row as a program would keep it after reading: its values, texts copied out. */
typedef struct {
    long long id, created, changed, used, use_num, synced;
    char *data;
    char *extra[3];
} floor_row;

static floor_row *rows;
static int row_count;

static char *copy_text(sqlite3_stmt *st, int col)
{
    const unsigned char *t = sqlite3_column_text(st, col);
    if (!t)
        return NULL;
    /* Asked after sqlite3_column_text, so it counts the UTF-8 bytes without the terminator; a
       5-byte text gets 6 bytes, terminator included. */
    int n = sqlite3_column_bytes(st, col);
    char *out = malloc((size_t)n + 1);
    memcpy(out, t, (size_t)n + 1);
    return out;
}

/* Columns are read by position, so both SELECT lists must keep this order: six integers, data,
   then the extras. Unused extra slots become NULL, which lets floor_free_rows free all three
   regardless. */
static void read_row(sqlite3_stmt *st, floor_row *r, int extras)
{
    r->id = sqlite3_column_int64(st, 0);
    r->created = sqlite3_column_int64(st, 1);
    r->changed = sqlite3_column_int64(st, 2);
    r->used = sqlite3_column_int64(st, 3);
    r->use_num = sqlite3_column_int64(st, 4);
    r->synced = sqlite3_column_int64(st, 5);
    r->data = copy_text(st, 6);
    for (int i = 0; i < 3; ++i)
        r->extra[i] = i < extras ? copy_text(st, 7 + i) : NULL;
}

void floor_free_rows(void)
{
    for (int i = 0; i < row_count; ++i) {
        free(rows[i].data);
        for (int k = 0; k < 3; ++k)
            free(rows[i].extra[k]);
    }
    /* Clearing the pointer and count makes a repeated call harmless. */
    free(rows);
    rows = NULL;
    row_count = 0;
}

int floor_exec(floor_db *db, const char *sql)
{
    char *err = NULL;
    if (sqlite3_exec(db->db, sql, NULL, NULL, &err) != SQLITE_OK) {
        fprintf(stderr, "floor: %s: %s\n", sql, err ? err : "?");
        sqlite3_free(err);
        return 1;
    }
    return 0;
}

floor_db *floor_open(const char *path, const char *const *schema, int schema_count)
{
    floor_db *db = calloc(1, sizeof *db);
    /* A negative cache_size is in KiB, so -16384 means 16 MiB. */
    if (sqlite3_open(path, &db->db) != SQLITE_OK || floor_exec(db, "PRAGMA journal_mode=WAL")
        || floor_exec(db, "PRAGMA synchronous=NORMAL") || floor_exec(db, "PRAGMA cache_size=-16384")) {
        floor_close(db);
        return NULL;
    }
    for (int i = 0; i < schema_count; ++i)
        if (floor_exec(db, schema[i])) {
            floor_close(db);
            return NULL;
        }
    return db;
}

void floor_close(floor_db *db)
{
    if (!db)
        return;
    sqlite3_close(db->db);
    free(db);
}

int floor_put(floor_db *db, const char *table, int n, const long long *ids, long long time, const char *const *data)
{
    char sql[256];
    /* A table name cannot be a bound parameter, so it is formatted into the text. */
    snprintf(sql, sizeof sql,
             "INSERT OR REPLACE INTO \"%s\" (id,createdTime,changeTime,useTime,useNum,syncTime,data) "
             "VALUES (?,?,?,?,?,?,?)", table);
    sqlite3_stmt *st = NULL;
    if (floor_exec(db, "BEGIN IMMEDIATE") || sqlite3_prepare_v2(db->db, sql, -1, &st, NULL) != SQLITE_OK)
        return 1;
    for (int i = 0; i < n; ++i) {
        sqlite3_bind_int64(st, 1, ids[i]);
        sqlite3_bind_int64(st, 2, time);
        sqlite3_bind_int64(st, 3, time);
        sqlite3_bind_null(st, 4);
        sqlite3_bind_int64(st, 5, 0);
        sqlite3_bind_null(st, 6);
        /* SQLITE_STATIC makes sqlite keep the caller's pointer instead of copying, so the strings
           must outlive the step. */
        sqlite3_bind_text(st, 7, data[i], -1, SQLITE_STATIC);
        if (sqlite3_step(st) != SQLITE_DONE) {
            sqlite3_finalize(st);
            floor_exec(db, "ROLLBACK");
            return 1;
        }
        /* A stepped statement must be reset before its parameters can be bound again. */
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    return floor_exec(db, "COMMIT");
}

int floor_read_all(floor_db *db, const char *table, int *rows_out)
{
    char sql[256];
    snprintf(sql, sizeof sql,
             "SELECT id,createdTime,changeTime,useTime,useNum,syncTime,data FROM \"%s\" ORDER BY id", table);
    sqlite3_stmt *st = NULL;
    if (sqlite3_prepare_v2(db->db, sql, -1, &st, NULL) != SQLITE_OK)
        return 1;
    int cap = 1024;
    rows = malloc(sizeof *rows * (size_t)cap);
    row_count = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        /* Capacity doubles when full: 10,000 rows take four doublings, from 1024 to 16384. */
        if (row_count == cap) {
            cap *= 2;
            rows = realloc(rows, sizeof *rows * (size_t)cap);
        }
        read_row(st, &rows[row_count++], 0);
    }
    sqlite3_finalize(st);
    *rows_out = row_count;
    /* The loop also ends on an error, so only SQLITE_DONE counts as a complete read. */
    return rc == SQLITE_DONE ? 0 : 1;
}

int floor_find_paths(floor_db *db, const char *table, int n, const char *const *paths, int *found_out)
{
    char sql[256];
    snprintf(sql, sizeof sql,
             "SELECT id,createdTime,changeTime,useTime,useNum,syncTime,data,hash1,hash2,path FROM \"%s\" "
             "WHERE path = ?", table);
    sqlite3_stmt *st = NULL;
    if (floor_exec(db, "BEGIN") || sqlite3_prepare_v2(db->db, sql, -1, &st, NULL) != SQLITE_OK)
        return 1;
    /* Each path keeps at most its first match, so n slots suffice; unmatched paths add no row and
       lower the found count. */
    rows = malloc(sizeof *rows * (size_t)(n > 0 ? n : 1));
    row_count = 0;
    for (int i = 0; i < n; ++i) {
        sqlite3_bind_text(st, 1, paths[i], -1, SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_ROW)
            read_row(st, &rows[row_count++], 3);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    *found_out = row_count;
    return floor_exec(db, "COMMIT");
}
