"""The engine object: run folder, configuration store, log and progress outlets, shutdown."""

import inspect
import os
import threading
from datetime import datetime
from types import SimpleNamespace

import pytest

from tests.fakes import ClosingSession, RecordingStore
from tests.public_surface import SWEEP_SURFACE, annotations

DAY = ("2025", "03", "05")


@pytest.fixture
def eng_mod(sweep, monkeypatch):
    """The module with a fixed date and a recording store class."""

    class FixedDateTime(datetime):
        @classmethod
        def now(cls, tz=None):
            return cls(2025, 3, 5, 23, 59, 58)

    monkeypatch.setattr(sweep, "datetime", FixedDateTime)
    monkeypatch.setattr(sweep, "IniStore", RecordingStore, raising=False)
    return sweep


@pytest.fixture
def date_dir(eng_mod):
    path = eng_mod.DATA_ROOT.joinpath(*DAY)
    path.mkdir(parents=True)
    return path


def build(eng_mod, **callbacks):
    callbacks.setdefault("log_cb", lambda line: None)
    return eng_mod.SweepCore(**callbacks)


RUN_FOLDERS = [
    ([], "RUN1"),
    (["RUN1", "RUN2", "RUN10"], "RUN11"),
    (["RUN3", "RUN007"], "RUN8"),
    (["RUN 5"], "RUN6"),
    (["RUN2RUN3"], "RUN24"),
    (["RUN1_0"], "RUN11"),
    (["RUN\u0665"], "RUN6"),
    (["RUN_old", "RUN", "RUNx", "run9", "Run4", "xRUN7"], "RUN1"),
    (["RUN-3"], "RUN-2"),
    (["RUN2", "file:RUN12"], "RUN3"),
    (["RUN2", "link:RUN6"], "RUN7"),
    (["RUN2", "broken:RUN3"], "RUN4"),
]


@pytest.mark.parametrize(("entries", "run_id"), RUN_FOLDERS)
def test_constructor_numbers_the_run_folder(eng_mod, date_dir, tmp_path, entries, run_id):
    for entry in entries:
        kind, _, name = entry.rpartition(":")
        if kind == "file":
            (date_dir / name).write_text("not a folder")
        elif kind == "link":
            (tmp_path / "elsewhere").mkdir()
            (date_dir / name).symlink_to(tmp_path / "elsewhere")
        elif kind == "broken":
            (date_dir / name).symlink_to(tmp_path / "missing")
        else:
            (date_dir / name).mkdir()
    eng = build(eng_mod)
    assert eng.run_id == run_id
    assert eng.data_dir == str(date_dir / run_id)
    assert os.path.isdir(eng.data_dir)
    assert os.listdir(eng.data_dir) == []


def test_constructor_creates_the_folders_it_needs(eng_mod):
    os.rmdir(eng_mod.CONFD)
    eng = build(eng_mod)
    assert eng_mod.CONFD.is_dir()
    assert eng.data_dir == str(eng_mod.DATA_ROOT.joinpath(*DAY, "RUN1"))


def test_constructor_takes_the_next_number_when_another_engine_took_it(eng_mod, monkeypatch):
    real_os = eng_mod.os
    date_dir = eng_mod.DATA_ROOT.joinpath(*DAY)

    def listdir_then_lose_the_race(path):
        names = real_os.listdir(path)
        os.mkdir(os.path.join(path, "RUN1"))  # another engine, a moment after the listing
        return names

    monkeypatch.setattr(
        eng_mod,
        "os",
        SimpleNamespace(makedirs=real_os.makedirs, listdir=listdir_then_lose_the_race),
    )
    eng = build(eng_mod)
    assert eng.run_id == "RUN2"
    assert sorted(os.listdir(date_dir)) == ["RUN1", "RUN2"]


def test_engines_built_at_once_get_their_own_run_folders(eng_mod):
    count = 8
    barrier = threading.Barrier(count, timeout=60)
    engines = []

    def make():
        barrier.wait()
        engines.append(build(eng_mod))

    threads = [threading.Thread(target=make) for _ in range(count)]
    for t in threads:
        t.start()
    for t in threads:
        t.join(timeout=60)
    assert not any(t.is_alive() for t in threads)
    assert sorted(e.run_id for e in engines) == sorted(f"RUN{i}" for i in range(1, count + 1))


def test_constructor_sets_the_engine_state(eng_mod):
    log_cb, progress_cb, ap_update_cb = print, len, max
    eng = eng_mod.SweepCore(log_cb, progress_cb, ap_update_cb=ap_update_cb)
    assert isinstance(eng.ini, RecordingStore)
    assert eng.ini.path == str(eng_mod.CONFD / "config.ini")
    assert type(eng.ini.path) is str
    assert (eng.log_cb, eng.progress_cb, eng.ap_update_cb) == (log_cb, progress_cb, ap_update_cb)
    assert (eng.success, eng.failed, eng.executor) == (0, 0, None)
    assert isinstance(eng._shutdown_event, threading.Event)
    assert not eng._shutdown_event.is_set()
    assert eng._open_sessions == []
    assert (eng.operation, eng.workflow) == ("WLC & AP", "")
    assert type(eng.run_id) is str and type(eng.data_dir) is str
    other = eng_mod.SweepCore(log_cb)
    assert other._open_sessions is not eng._open_sessions
    assert other._shutdown_event is not eng._shutdown_event


def test_constructor_opens_the_configuration_store(sweep):
    eng = sweep.SweepCore(log_cb=lambda line: None)
    assert isinstance(eng.ini, sweep.IniStore)
    assert eng.ini.path == str(sweep.CONFD / "config.ini")
    assert (sweep.CONFD / "config.ini").is_file()


def test_constructor_output_without_log_cb(eng_mod, capsys):
    eng = eng_mod.SweepCore()
    assert capsys.readouterr().out.splitlines() == [
        f"[ENGINE] Using data directory: {eng.data_dir}",
        f"DEBUG DATA DIR: {eng.data_dir}",
        f"DEBUG BASE DIR: {eng_mod.BASE_DIR}",
    ]


def test_constructor_output_with_log_cb(eng_mod, capsys):
    lines = []
    eng = eng_mod.SweepCore(log_cb=lines.append)
    assert lines == [f"[ENGINE] Using data directory: {eng.data_dir}"]
    assert capsys.readouterr().out.splitlines() == [
        f"DEBUG DATA DIR: {eng.data_dir}",
        f"DEBUG BASE DIR: {eng_mod.BASE_DIR}",
    ]


def test_constructor_errors_reach_the_caller(eng_mod):
    def broken(line):
        raise OSError("log outlet gone")

    in_the_way = eng_mod.DATA_ROOT / "2025"
    in_the_way.write_text("a file in the way")
    with pytest.raises(OSError):
        build(eng_mod)
    in_the_way.unlink()
    with pytest.raises(OSError, match="log outlet gone"):
        eng_mod.SweepCore(log_cb=broken)


def test_log_hands_the_line_to_the_current_log_cb(eng_mod, capsys):
    eng = build(eng_mod)
    capsys.readouterr()
    first, second = [], []
    eng.log_cb = first.append
    eng._log("[AP] one")
    eng.log_cb = second.append
    eng._log(msg="two \udcff")
    assert (first, second) == (["[AP] one"], ["two \udcff"])
    assert capsys.readouterr().out == ""


@pytest.mark.parametrize("falsy", [None, 0, ""])
def test_log_prints_without_a_log_cb(eng_mod, capsys, falsy):
    eng = build(eng_mod)
    capsys.readouterr()
    eng.log_cb = falsy
    assert eng._log("[WLC] hello") is None
    assert capsys.readouterr().out == "[WLC] hello\n"


def test_log_errors(eng_mod):
    eng = build(eng_mod)
    calls = []

    def broken(line):
        calls.append(line)
        raise ValueError("host closed")

    eng.log_cb = broken
    with pytest.raises(ValueError, match="host closed"):
        eng._log("x")
    with pytest.raises(TypeError, match="argument 'msg' must be str"):
        eng._log(5)
    with pytest.raises(TypeError, match="argument 'msg' must be str"):
        eng._log(None)
    assert calls == ["x"]


@pytest.mark.parametrize(("pct", "passed"), [(150, 150), (37.9, 37), (-0.5, 0), (True, 1)])
def test_progress_passes_the_integer_on(eng_mod, pct, passed):
    eng = build(eng_mod)
    values = []
    eng.progress_cb = values.append
    assert eng._progress(pct) is None
    assert values == [passed] and type(values[0]) is int


@pytest.mark.parametrize("pct", ["5", None, [1]])
def test_progress_rejects_what_is_no_number(eng_mod, pct):
    eng = build(eng_mod)
    values = []
    eng.progress_cb = values.append
    with pytest.raises(TypeError, match="argument 'pct' must be int"):
        eng._progress(pct)
    assert values == []


def test_progress_without_a_callback_prints_nothing(eng_mod, capsys):
    eng = build(eng_mod)
    capsys.readouterr()
    eng._progress(50)
    assert capsys.readouterr().out == ""
    eng.progress_cb = lambda pct: 1 / 0
    with pytest.raises(ZeroDivisionError):
        eng._progress(50)


def test_shutdown_on_a_fresh_engine_only_sets_the_event(eng_mod):
    eng = build(eng_mod)
    assert eng.shutdown() is None
    assert eng._shutdown_event.is_set()
    assert eng.shutdown() is None
    assert eng._shutdown_event.is_set()


def test_shutdown_disconnects_every_session_with_close_as_fallback(eng_mod):
    eng = build(eng_mod)
    log = []
    eng._open_sessions.extend(
        [
            ClosingSession(log, "a", disconnect_error=OSError("gone")),
            ClosingSession(
                log, "b", disconnect_error=EOFError(), close_error=AttributeError("close")
            ),
            ClosingSession(log, "c"),
        ]
    )
    eng.shutdown()
    once = {"a": ["disconnect", "close"], "b": ["disconnect", "close"], "c": ["disconnect"]}
    assert per_session(log) == once
    eng.shutdown()
    assert per_session(log) == {name: calls * 2 for name, calls in once.items()}
    assert len(eng._open_sessions) == 3


def per_session(log):
    calls = {}
    for call, name in log:
        calls.setdefault(name, []).append(call)
    return calls


def test_shutdown_ends_slow_sessions_side_by_side(eng_mod):
    """A session whose disconnect waits (a worker reads on it) does not hold up the others."""
    eng = build(eng_mod)
    cap = 32  # the threads that end sessions at once
    # Each disconnect waits until a whole round of `cap` is in one: ending them fewer at a time
    # breaks the barrier at its timeout, and those disconnects never end. The threads that ran
    # them bound how many ever ran at once.
    together = threading.Barrier(cap, timeout=60)
    threads, ended = set(), []

    class SlowSession:
        def disconnect(self):
            threads.add(threading.get_ident())
            together.wait()
            ended.append(self)

    eng._open_sessions.extend(SlowSession() for _ in range(2 * cap))
    eng.shutdown()
    assert len(ended) == 2 * cap
    assert len(threads) == cap


def test_shutdown_stops_the_pool_without_waiting(eng_mod):
    eng = build(eng_mod)
    calls = []

    class Pool:
        def shutdown(self, wait=True):
            calls.append(wait)
            raise RuntimeError("already down")

    eng.executor = Pool()
    eng.shutdown()
    assert calls == [False]
    assert eng._shutdown_event.is_set()


@pytest.mark.parametrize("sessions", ["missing", None, 0, [], 5])
def test_shutdown_tolerates_odd_state(eng_mod, sessions):
    eng = build(eng_mod)
    if sessions == "missing":
        del eng._open_sessions
        del eng.executor
    else:
        eng._open_sessions = sessions
    eng._shutdown_event = None  # setting it fails: ignored too
    assert eng.shutdown() is None


@pytest.mark.parametrize("others", [0, 5])
def test_shutdown_lets_an_interrupt_through(eng_mod, others):
    eng = build(eng_mod)
    log = []
    eng._open_sessions.append(ClosingSession(log, "a", disconnect_error=KeyboardInterrupt()))
    eng._open_sessions.extend(ClosingSession(log, str(i)) for i in range(others))
    with pytest.raises(KeyboardInterrupt):
        eng.shutdown()
    assert ("close", "a") not in log


def test_engine_signatures(eng_mod):
    cls = eng_mod.SweepCore
    assert str(inspect.signature(cls.__init__)) == SWEEP_SURFACE["SweepCore.__init__"]
    assert cls._log.__annotations__ == annotations(SWEEP_SURFACE["SweepCore._log"])
    assert cls._progress.__annotations__ == annotations(SWEEP_SURFACE["SweepCore._progress"])
    assert cls.shutdown.__qualname__ == "SweepCore.shutdown"
