#ifndef TESSELO_DB_FLOOR_H
#define TESSELO_DB_FLOOR_H

/* The floor of the database benchmarks: the same operations written directly against the
 * sqlite3 C API, with the same file settings (WAL, synchronous=NORMAL, a 16 MiB page cache) and
 * the same tables. */

#ifdef __cplusplus
extern "C" {
#endif

typedef struct floor_db floor_db;

/* Opens (creating) the file and runs each schema statement; NULL on failure. */
floor_db *floor_open(const char *path, const char *const *schema, int schema_count);
void floor_close(floor_db *db);
/* Each returns 0 on success. Texts are UTF-8, NUL-terminated. */
int floor_exec(floor_db *db, const char *sql);
/* INSERT OR REPLACE of n rows (id, createdTime, changeTime, data) in one transaction. */
int floor_put(floor_db *db, const char *table, int n, const long long *ids, long long time, const char *const *data);
/* Reads every row of the table in id order into memory; *rows_out gets the count. */
int floor_read_all(floor_db *db, const char *table, int *rows_out);
/* Looks each path up through the table's path index, in one read transaction; *found_out
 * gets the number of rows found. */
int floor_find_paths(floor_db *db, const char *table, int n, const char *const *paths, int *found_out);
/* The rows read by the last call, freed. */
void floor_free_rows(void);

#ifdef __cplusplus
}
#endif

#endif
