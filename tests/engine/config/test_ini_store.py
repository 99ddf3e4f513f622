"""IniStore: the file it writes, legacy conversion, migration, secrets and safe saving."""

import configparser
import inspect
import os
import shutil
import stat
import subprocess
import sys
import textwrap

import pytest

from tests.public_surface import SWEEP_SURFACE

SEVEN_LINES = ["[WLC]", "", "[AP]", "", "[FTP]", "scp_port = 22", ""]

LEGACY_EXAMPLE = b"# settings of the old tool\nWlcIpaddr: 10.1.1.5\nap_user=admin\n"
LEGACY_EXAMPLE_AS_INI = [
    "[WLC]",
    "wlc_user = ",
    "wlc_pasw = ",
    "wlc_ip = 10.1.1.5",
    "",
    "[AP]",
    "ap_user = admin",
    "ap_pasw = ",
    "ap_enable = ",
    "",
    "[FTP]",
    "ftp_addr = ",
    "ftp_path = ",
    "ftp_user = ",
    "ftp_pasw = ",
    "scp_port = 22",
    "",
]


def ini_bytes(lines):
    """A file as the store writes it: UTF-8 with the platform's line ends."""
    return "".join(line + os.linesep for line in lines).encode()


def sections(store):
    return {name: dict(store.cfg[name]) for name in store.cfg.sections()}


@pytest.fixture
def path(sweep):
    return str(sweep.CONFD / "config.ini")


@pytest.fixture
def store(sweep, path):
    return sweep.IniStore(path)


@pytest.fixture
def written(path):
    """Writes raw bytes to config.ini and gives back its path."""

    def write(content: bytes):
        with open(path, "wb") as f:
            f.write(content)
        return path

    return write


# --- construction ---


def test_new_store_creates_its_folder_and_the_default_file(sweep, tmp_path):
    path = str(tmp_path / "new" / "deeper" / "config.ini")
    store = sweep.IniStore(path)
    assert store.path == path
    assert isinstance(store.cfg, configparser.ConfigParser)
    assert store.cfg._interpolation.__class__ is configparser.Interpolation  # interpolation=None
    with open(path, "rb") as f:
        assert f.read() == ini_bytes(SEVEN_LINES)


def test_existing_empty_file_gets_the_default_file(sweep, written):
    path = written(b"")
    sweep.IniStore(path)
    with open(path, "rb") as f:
        assert f.read() == ini_bytes(SEVEN_LINES)


def test_complete_file_is_not_rewritten(sweep, written):
    content = (
        b"; kept as it is\n[WLC]\nwlc_ip=10.0.0.1\n[AP]\n[FTP]\nscp_port: 2222\n[HOST]\nx = 1\n"
    )
    path = written(content)
    os.utime(path, (1_000_000, 1_000_000))
    store = sweep.IniStore(path)
    assert os.stat(path).st_mtime == 1_000_000
    with open(path, "rb") as f:
        assert f.read() == content
    assert store.get("FTP", "scp_port") == "2222" and store.get("HOST", "x") == "1"


@pytest.mark.parametrize(
    ("content", "expected"),
    [
        (
            b"[WLC]\nwlc_ip = 1.2.3.4\n[AP]\n[FTP]\nftp_addr = 5.6.7.8\n",
            ["[WLC]", "wlc_ip = 1.2.3.4", "", "[AP]", "", "[FTP]", "ftp_addr = 5.6.7.8"]
            + ["scp_port = 22", ""],
        ),
        (
            b"[FTP]\nscp_port = 22\n[WLC]\n",
            ["[FTP]", "scp_port = 22", "", "[WLC]", "", "[AP]", ""],
        ),
    ],
    ids=["scp_port missing", "AP missing"],
)
def test_missing_defaults_are_added_and_saved(sweep, written, content, expected):
    path = written(content)
    sweep.IniStore(path)
    with open(path, "rb") as f:
        assert f.read() == ini_bytes(expected)


@pytest.mark.parametrize("spelling", ["WlcIpaddr", "wlcipaddr", "WLCIPADDR"])
def test_old_controller_address_key_becomes_wlc_ip(sweep, written, spelling):
    content = (
        f"[WLC]\nwlc_ip = old\nwlc_user = u\n{spelling} = 10.9.9.9\n[AP]\n[FTP]\nscp_port = 22\n"
    )
    path = written(content.encode())
    store = sweep.IniStore(path)
    assert sections(store)["WLC"] == {"wlc_ip": "10.9.9.9", "wlc_user": "u"}
    expected = ["[WLC]", "wlc_ip = 10.9.9.9", "wlc_user = u", "", "[AP]", "", "[FTP]"]
    with open(path, "rb") as f:
        assert f.read() == ini_bytes(expected + ["scp_port = 22", ""])


@pytest.mark.parametrize(
    ("content", "error"),
    [
        (b"[WLC]\n[WLC]\n", configparser.DuplicateSectionError),
        (b"[WLC]\na = 1\nA = 2\n", configparser.DuplicateOptionError),
        (b"[WLC]\nno delimiter here\n", configparser.ParsingError),
        (b"[WLC]\nwlc_user = \xff\n", UnicodeDecodeError),
    ],
)
def test_malformed_file_fails_and_stays_untouched(sweep, written, content, error):
    path = written(content)
    with pytest.raises(error):
        sweep.IniStore(path)
    with open(path, "rb") as f:
        assert f.read() == content


# --- legacy flat files ---


def test_legacy_file_is_converted_and_kept_as_backup(sweep, written):
    path = written(LEGACY_EXAMPLE)
    sweep.IniStore(path)
    with open(path, "rb") as f:
        assert f.read() == ini_bytes(LEGACY_EXAMPLE_AS_INI)
    with open(path + ".legacy.bak", "rb") as f:
        assert f.read() == LEGACY_EXAMPLE


LEGACY_CASES = [
    # (legacy text, expected settings that differ from the empty conversion)
    ("ap_user=x:y\n", {}),  # split at the colon: the key "ap_user=x" is dropped
    ("wlc_user: a\nwlc_user: b\n", {("WLC", "wlc_user"): "b"}),
    ("WLC_USER: a\nwlcipaddr: 1.1.1.1\nother: z\n", {}),  # keys are case-sensitive
    ("  ap_pasw :  p:w=d  \n#ap_enable: e\nno delimiter\n", {("AP", "ap_pasw"): "p:w=d"}),
    (
        "ftp_pasw = plain\r\nscp_port = 2022\r\n",
        {("FTP", "ftp_pasw"): "plain", ("FTP", "scp_port"): "2022"},
    ),
    ("ftp_path: /img\x0cdir\n", {("FTP", "ftp_path"): "/img\x0cdir"}),  # form feed is no line end
]


@pytest.mark.parametrize(("text", "changes"), LEGACY_CASES)
def test_legacy_conversion_rules(sweep, written, text, changes):
    store = sweep.IniStore(written(text.encode()))
    expected = {
        "WLC": {"wlc_user": "", "wlc_pasw": "", "wlc_ip": ""},
        "AP": {"ap_user": "", "ap_pasw": "", "ap_enable": ""},
        "FTP": {"ftp_addr": "", "ftp_path": "", "ftp_user": "", "ftp_pasw": "", "scp_port": "22"},
    }
    for (sec, key), value in changes.items():
        expected[sec][key] = value
    assert sections(store) == expected


def test_legacy_conversion_drops_invalid_utf8(store, path):
    # The constructor's INI read meets such bytes first and fails; the conversion itself drops them.
    with open(path, "wb") as f:
        f.write(b"wlc_user: ad\xffmin\nap_user: \xc3\xa9t\xc3\xa9\n")
    store._convert_legacy_to_ini()
    assert store.get("WLC", "wlc_user") == "admin" and store.get("AP", "ap_user") == "\u00e9t\u00e9"


# --- byte-order mark ---


def test_ini_file_behind_a_byte_order_mark_is_read_as_ini(sweep, written):
    path = written(
        b"\xef\xbb\xbf[WLC]\nwlc_ip = 1.1.1.1\n[AP]\n[FTP]\nscp_port = 22\n[HOST]\nk = v\n"
    )
    store = sweep.IniStore(path)
    assert store.get("WLC", "wlc_ip") == "1.1.1.1" and store.get("HOST", "k") == "v"
    assert not os.path.exists(path + ".legacy.bak")


def test_legacy_file_behind_a_byte_order_mark_is_converted_as_legacy(sweep, written):
    path = written(b"\xef\xbb\xbf" + LEGACY_EXAMPLE.replace(b"# settings of the old tool\n", b""))
    sweep.IniStore(path)
    with open(path, "rb") as f:
        assert f.read() == ini_bytes(LEGACY_EXAMPLE_AS_INI)


# --- files that cannot be read ---


def test_folder_in_place_of_the_file_raises(sweep, path):
    os.mkdir(path)
    with pytest.raises(IsADirectoryError if os.name != "nt" else PermissionError):
        sweep.IniStore(path)
    assert os.path.isdir(path)


def _without_file_access_rights():
    """The command prefix that runs a child without root's right to read any file."""
    if os.name == "nt" or os.geteuid() != 0:
        return []
    if not shutil.which("unshare"):
        pytest.skip("root cannot be denied reading without unshare")
    return ["unshare", "--user"]


@pytest.mark.skipif(os.name == "nt", reason="POSIX permission bits")
def test_file_without_read_permission_raises_and_is_not_overwritten(tmp_path):
    confd = tmp_path / "confd"
    confd.mkdir()
    path = confd / "config.ini"
    content = b"[WLC]\nwlc_ip = 10.0.0.1\n"
    path.write_bytes(content)
    path.chmod(0)
    child = textwrap.dedent(
        f"""
        import sys
        sys.frozen = True
        sys.executable = {str(tmp_path / "host")!r}
        import SweepCore
        try:
            SweepCore.IniStore({str(path)!r})
        except PermissionError:
            print("PermissionError")
        """
    )
    result = subprocess.run(
        _without_file_access_rights() + [sys.executable, "-c", child],
        capture_output=True,
        text=True,
        env=os.environ,
        timeout=120,
    )
    assert result.stdout.splitlines()[-1:] == ["PermissionError"], result.stderr
    path.chmod(0o600)
    assert path.read_bytes() == content


# --- saving ---


def test_save_writes_the_dialect_and_keeps_no_temporary_file(sweep, path):
    store = sweep.IniStore(path)
    store.set("WLC", "wlc_ip", "10.0.0.1")
    store.set("HOST", "Note", "50% ; kept")
    store.set("HOST", "empty", "")
    store.save()
    expected = ["[WLC]", "wlc_ip = 10.0.0.1", "", "[AP]", "", "[FTP]", "scp_port = 22", ""]
    with open(path, "rb") as f:
        assert f.read() == ini_bytes(expected + ["[HOST]", "note = 50% ; kept", "empty = ", ""])
    assert sorted(os.listdir(os.path.dirname(path))) == ["config.ini"]
    assert sweep.IniStore(path).get("HOST", "note") == "50% ; kept"


def test_failed_save_leaves_the_old_file_whole(sweep, path):
    store = sweep.IniStore(path)
    store.cfg.set("WLC", "broken", "\ud800")  # cannot be encoded: the write stops midway
    with pytest.raises(UnicodeEncodeError):
        store.save()
    with open(path, "rb") as f:
        assert f.read() == ini_bytes(SEVEN_LINES)
    assert sorted(os.listdir(os.path.dirname(path))) == ["config.ini"]


# --- permission bits: the file holds the passwords ---

posix_modes = pytest.mark.skipif(os.name == "nt", reason="POSIX permission bits")


def mode_of(path):
    return stat.S_IMODE(os.stat(path).st_mode)


@pytest.fixture
def umask_022():
    """The common umask, under which an ordinary new file is readable by everyone."""
    old = os.umask(0o022)
    yield
    os.umask(old)


@pytest.fixture
def modes_while_writing(monkeypatch):
    """Records the permission bits of the temporary file at the moment the store writes the
    settings into it, through the real ConfigParser's write()."""
    modes = []
    original = configparser.ConfigParser.write

    def write(cfg, file, *args, **kwargs):
        modes.append(stat.S_IMODE(os.fstat(file.fileno()).st_mode))
        return original(cfg, file, *args, **kwargs)

    monkeypatch.setattr(configparser.ConfigParser, "write", write)
    return modes


@posix_modes
@pytest.mark.usefixtures("umask_022")
def test_new_file_is_the_owners_alone_from_the_first_byte(sweep, tmp_path, modes_while_writing):
    path = str(tmp_path / "new" / "config.ini")
    sweep.IniStore(path)
    assert mode_of(path) == 0o600
    assert modes_while_writing == [0o600]
    assert mode_of(tmp_path / "new") == 0o755  # the folder is left to the umask


@posix_modes
@pytest.mark.usefixtures("umask_022")
@pytest.mark.parametrize(
    ("mode", "while_writing"),
    [(0o600, 0o600), (0o640, 0o600), (0o644, 0o600), (0o400, 0o400), (0o604, 0o600)],
    ids=["0600", "0640", "0644", "0400", "0604"],
)
def test_save_keeps_the_permission_bits_and_never_widens_them_meanwhile(
    sweep, path, modes_while_writing, mode, while_writing
):
    store = sweep.IniStore(path)
    os.chmod(path, mode)
    modes_while_writing.clear()
    store.set("WLC", "wlc_pasw", "s3cret")
    store.save()
    assert mode_of(path) == mode
    assert modes_while_writing == [while_writing]


@posix_modes
@pytest.mark.usefixtures("umask_022")
@pytest.mark.parametrize("legacy_mode", [0o644, 0o600], ids=["0644", "0600"])
def test_converted_legacy_file_and_its_backup_are_the_owners_alone(
    sweep, written, modes_while_writing, legacy_mode
):
    path = written(LEGACY_EXAMPLE)
    os.chmod(path, legacy_mode)
    with open(path + ".legacy.bak", "wb") as f:
        f.write(b"an older backup\n")
    os.chmod(path + ".legacy.bak", 0o644)
    sweep.IniStore(path)
    assert (mode_of(path), mode_of(path + ".legacy.bak")) == (0o600, 0o600)
    assert set(modes_while_writing) == {0o600}  # the conversion, then the address key's move
    with open(path + ".legacy.bak", "rb") as f:
        assert f.read() == LEGACY_EXAMPLE
    assert sorted(os.listdir(os.path.dirname(path))) == ["config.ini", "config.ini.legacy.bak"]


@pytest.mark.skipif(os.name == "nt", reason="symbolic links need privileges on Windows")
@pytest.mark.parametrize("target_exists", [False, True], ids=["dangling", "to-a-file"])
def test_legacy_backup_replaces_a_planted_link_instead_of_writing_through_it(
    sweep, tmp_path, written, target_exists
):
    # Whoever can write into the folder could point the backup's name at a file of their own and
    # have the plain-text passwords of the legacy file copied there.
    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir()
    target = elsewhere / "collected.txt"
    if target_exists:
        target.write_bytes(b"theirs\n")
    path = written(LEGACY_EXAMPLE + b"wlc_pasw: plain-secret\n")
    backup = path + ".legacy.bak"
    os.symlink(target, backup)
    times = os.stat(path)
    sweep.IniStore(path)
    assert not os.path.islink(backup) and mode_of(backup) == 0o600
    with open(backup, "rb") as f:
        assert f.read() == LEGACY_EXAMPLE + b"wlc_pasw: plain-secret\n"
    assert os.stat(backup).st_mtime_ns == times.st_mtime_ns
    assert os.listdir(elsewhere) == (["collected.txt"] if target_exists else [])
    if target_exists:
        assert target.read_bytes() == b"theirs\n"
    assert sorted(os.listdir(os.path.dirname(path))) == ["config.ini", "config.ini.legacy.bak"]


@pytest.mark.skipif(os.name == "nt", reason="symbolic links need privileges on Windows")
def test_save_through_a_symbolic_link_replaces_its_target(sweep, tmp_path, path):
    target = tmp_path / "real.ini"
    os.symlink(target, path)
    store = sweep.IniStore(path)
    assert os.path.islink(path)
    assert target.read_bytes() == ini_bytes(SEVEN_LINES)
    store.set("AP", "ap_user", "a")
    store.save()
    assert os.path.islink(path) and b"ap_user = a" in target.read_bytes()


def test_store_on_a_bare_file_name_uses_the_current_folder(sweep, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    sweep.IniStore("config.ini")
    assert (tmp_path / "config.ini").read_bytes() == ini_bytes(SEVEN_LINES)


# --- get, set, bulk_set ---


@pytest.mark.parametrize(
    ("key", "secret"),
    [
        ("ap_enable", True),
        ("AP_PASW", True),
        ("wlc_pasw", True),
        ("host_Password_2", True),
        ("EnableSecret", True),
        ("wlc_user", False),
        ("pass_word", False),
        ("\u0130enable", True),
    ],
)
def test_set_scrambles_secret_keys_only(store, key, secret):
    store.set("WLC", key, "plain")
    stored = store.cfg.get("WLC", key)
    assert stored.startswith("ENC::") is secret
    assert store.get("WLC", key) == "plain"


def test_set_changes_the_file_only_on_save(store, path):
    store.set("AP", "ap_pasw", "pw")
    with open(path, "rb") as f:
        assert f.read() == ini_bytes(SEVEN_LINES)
    store.save()
    with open(path, "rb") as f:
        assert b"ap_pasw = ENC::" in f.read()


@pytest.mark.parametrize("value", ["ENC::anything", ""])
def test_set_keeps_stored_forms_and_empty_secrets(store, value):
    store.set("AP", "ap_pasw", value)
    assert store.cfg.get("AP", "ap_pasw") == value


def test_keys_are_case_insensitive_and_written_in_lower_case(store, path):
    store.set("WLC", "WLC_IP", "10.1.1.1")
    assert store.get("WLC", "wlc_ip") == "10.1.1.1"
    store.save()
    with open(path, "rb") as f:
        assert b"wlc_ip = 10.1.1.1" in f.read()


def test_get_falls_back_to_default(store):
    store.set("NEW", "k", "v")
    store.cfg["DEFAULT"]["shared"] = "from default"
    assert store.get("NEW", "k") == "v"
    assert store.get("MISSING", "k", "fallback") == "fallback"
    assert store.get("WLC", "missing") == ""
    assert store.get("AP", "shared") == "from default"
    assert store.get("AP", "ap_pasw", "plain default") == "plain default"


def test_get_returns_damaged_stored_secret_unchanged(store):
    store.cfg.set("AP", "ap_pasw", "ENC::YWJ")
    assert store.get("AP", "ap_pasw") == "ENC::YWJ"


def test_bulk_set_scrambles_secrets_in_order(store):
    store.bulk_set("FTP", {"ftp_user": "u", "FTP_PASW": "p", "ftp_addr": "a"})
    assert list(store.cfg["FTP"]) == ["scp_port", "ftp_user", "ftp_pasw", "ftp_addr"]
    assert store.cfg.get("FTP", "ftp_pasw").startswith("ENC::")
    assert store.get("FTP", "ftp_pasw") == "p"


@pytest.mark.parametrize(
    ("mapping", "error"),
    [
        ({"a": "1", "ap_pasw": 5, "b": "2"}, TypeError),
        ({"a": "1", 5: "x", "b": "2"}, AttributeError),
    ],
    ids=["value not text", "key not text"],
)
def test_bulk_set_keeps_entries_before_a_failing_one(store, mapping, error):
    with pytest.raises(error, match="option values must be strings|has no attribute 'lower'"):
        store.bulk_set("NEW", mapping)
    assert dict(store.cfg["NEW"]) == {"a": "1"}


def test_secret_functions_are_looked_up_when_used(sweep, store, monkeypatch):
    monkeypatch.setattr(sweep, "encrypt_value", lambda val: "ENC::host:" + val)
    monkeypatch.setattr(sweep, "decrypt_value", lambda val: "plain:" + val)
    store.set("AP", "ap_pasw", "pw")
    assert store.cfg.get("AP", "ap_pasw") == "ENC::host:pw"
    assert store.get("AP", "ap_pasw") == "plain:ENC::host:pw"


class _Text(str):
    pass


@pytest.mark.parametrize(
    ("method", "args"),
    [
        ("get", (None, "k")),
        ("get", ("WLC", b"k")),
        ("get", ("WLC", "k", None)),
        ("set", ("WLC", "k", 5)),
        ("set", (_Text("WLC"), "k", "v")),
        ("bulk_set", ("WLC", [("k", "v")])),
        ("bulk_set", (None, {})),
    ],
)
def test_arguments_of_the_wrong_type_raise_type_error_and_change_nothing(store, method, args):
    before = sections(store)
    with pytest.raises(TypeError, match=rf"IniStore\.{method}\(\) argument '\w+' must be "):
        getattr(store, method)(*args)
    assert sections(store) == before


@pytest.mark.parametrize("path", [None, b"config.ini", _Text("config.ini")])
def test_constructor_takes_exact_text(sweep, path):
    with pytest.raises(TypeError, match=r"IniStore\.__init__\(\) argument 'path' must be str"):
        sweep.IniStore(path)


# --- public surface ---

SECRETS_AND_STORE = ["_xor_bytes", "encrypt_value", "decrypt_value"] + [
    name for name in SWEEP_SURFACE if name.startswith("IniStore.")
]


@pytest.mark.parametrize("qualname", SECRETS_AND_STORE)
def test_public_surface(sweep, qualname):
    signature = SWEEP_SURFACE[qualname]
    owner, _, name = qualname.rpartition(".")
    fn = getattr(getattr(sweep, owner) if owner else sweep, name)
    assert (fn.__qualname__, fn.__module__, fn.__doc__) == (qualname, "SweepCore", None)
    assert str(inspect.signature(fn)) == signature


def test_ini_store_class(sweep):
    cls = sweep.IniStore
    assert (cls.__module__, cls.__qualname__) == ("SweepCore", "IniStore")
    assert cls.__doc__ == (
        "\n    Backward compatible config loader.\n\n    Supports:\n"
        "      1) INI sections: [WLC], [AP], [FTP]\n"
        "      2) Legacy 'key: value' flat file (auto-converted)\n    "
    )
