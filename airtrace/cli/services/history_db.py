"""airtrace.cli.services.history_db: the run history's SQLite file, its schema and migrations.

The file (data/history.sqlite in the working folder) is an index of the run folders, which stay
the source of truth: it can be deleted and built again from them at any time. Several commands
may use it at once: the file is in WAL mode (readers never wait for a writer), a writer waits
for another up to BUSY_TIMEOUT_MS, and each change is one transaction begun IMMEDIATE (the write
lock taken at once, so that the wait applies, rather than failing half-way on a snapshot that
another writer made stale).

The schema's version is the file's `PRAGMA user_version`; MIGRATIONS[n] takes a file of version
n to n + 1, and a file is brought up to date, in one transaction, when it is opened.
"""

from __future__ import annotations

import sqlite3
from collections.abc import Iterator
from contextlib import closing, contextmanager
from pathlib import Path

FILE_NAME = "history.sqlite"
BUSY_TIMEOUT_MS = 5000

# Each entry (its statements) takes the schema from its index to the next version; never edit
# a released one, add the next.
MIGRATIONS: tuple[tuple[str, ...], ...] = (
    (
        """CREATE TABLE runs (
            id INTEGER PRIMARY KEY,
            folder TEXT NOT NULL UNIQUE,  -- the run folder, an absolute path without links
            name TEXT NOT NULL,           -- as `airtrace runs` shows it: 2026/12/15/RUN3
            controller TEXT NOT NULL,
            command TEXT NOT NULL,
            started TEXT NOT NULL,
            finished TEXT NOT NULL,
            selection TEXT NOT NULL,
            stopped TEXT NOT NULL,        -- empty when the run ended by itself
            source TEXT NOT NULL          -- its results.json as recorded: time, size, inode
        )""",
        "CREATE INDEX runs_by_start ON runs (started)",
        """CREATE TABLE aps (
            run_id INTEGER NOT NULL REFERENCES runs (id) ON DELETE CASCADE,
            position INTEGER NOT NULL,    -- in the order of the run's selection
            ap_key TEXT NOT NULL,         -- sn:SERIAL where known, else na:NAME@ADDRESS
            serial TEXT NOT NULL,
            name TEXT NOT NULL,
            address TEXT NOT NULL,
            model TEXT NOT NULL,
            site_tag TEXT NOT NULL,
            status TEXT NOT NULL,
            reason TEXT NOT NULL,
            detail TEXT NOT NULL,
            started TEXT NOT NULL,
            finished TEXT NOT NULL,
            log TEXT NOT NULL,
            verdict TEXT NOT NULL,        -- the flash check's group, empty before an analysis
            signature TEXT,               -- the flash state: NULL where the log did not tell
            primary_image TEXT,
            primary_buggy INTEGER,
            backup_image TEXT,
            backup_buggy INTEGER,
            boot_partition TEXT,
            integrity_failed INTEGER,
            part2_free_mb REAL,
            low_memory INTEGER,
            PRIMARY KEY (run_id, position)
        )""",
        "CREATE INDEX aps_by_key ON aps (ap_key, run_id)",
    ),
    # The controller profile of each AP of a fleet's combined run ("" elsewhere).
    ("ALTER TABLE aps ADD COLUMN controller TEXT NOT NULL DEFAULT ''",),
)
VERSION = len(MIGRATIONS)


class HistoryUnusable(Exception):
    """The history file cannot be used now: busy past the timeout, damaged, or newer than this
    airtrace. `busy` tells the first apart (a later command will manage)."""

    def __init__(self, path: Path, why: str, busy: bool = False) -> None:
        super().__init__(f"{path}: {why}")
        self.path, self.why, self.busy = path, why, busy


def history_path(workdir: Path) -> Path:
    return workdir / "data" / FILE_NAME


@contextmanager
def opened(path: Path) -> Iterator[sqlite3.Connection]:
    """A connection to the history at `path` (made when there is none), its schema up to date;
    HistoryUnusable when the file cannot be used."""
    try:
        path.parent.mkdir(parents=True, exist_ok=True)
        with closing(sqlite3.connect(path, timeout=BUSY_TIMEOUT_MS / 1000)) as db:
            db.isolation_level = None  # transactions are begun explicitly, see `transaction`
            db.execute(f"PRAGMA busy_timeout = {BUSY_TIMEOUT_MS}")
            db.execute("PRAGMA foreign_keys = ON")
            # In WAL mode a commit then is never torn; only a power cut may lose the latest
            # ones, which the next command's catch-up records again from the run folders.
            db.execute("PRAGMA synchronous = NORMAL")
            if db.execute("PRAGMA journal_mode").fetchone()[0] != "wal":
                db.execute("PRAGMA journal_mode = WAL")
            _migrate(db, path)
            yield db
    except sqlite3.OperationalError as error:
        raise HistoryUnusable(path, str(error), busy=_is_busy(error)) from None
    except (sqlite3.DatabaseError, OSError) as error:
        raise HistoryUnusable(path, str(error)) from None


def _is_busy(error: sqlite3.Error) -> bool:
    code = getattr(error, "sqlite_errorcode", None)  # an extended code; Python 3.11 and later
    if code is None:
        return "locked" in str(error) or "busy" in str(error)
    return code & 0xFF in (sqlite3.SQLITE_BUSY, sqlite3.SQLITE_LOCKED)


@contextmanager
def transaction(db: sqlite3.Connection) -> Iterator[sqlite3.Connection]:
    """One write transaction: all of it lands, or none of it."""
    db.execute("BEGIN IMMEDIATE")
    try:
        yield db
    except BaseException:
        if db.in_transaction:  # SQLite ends it by itself after some errors
            db.execute("ROLLBACK")
        raise
    db.execute("COMMIT")


def _migrate(db: sqlite3.Connection, path: Path) -> None:
    if db.execute("PRAGMA user_version").fetchone()[0] == VERSION:
        return
    with transaction(db):  # read again under the lock: another command may have migrated
        version = db.execute("PRAGMA user_version").fetchone()[0]
        if version > VERSION:
            raise HistoryUnusable(path, f"schema version {version} is newer than this airtrace's")
        for statements in MIGRATIONS[version:]:
            for statement in statements:
                db.execute(statement)
        db.execute(f"PRAGMA user_version = {VERSION}")
