"""`airtrace config`: settings checked before they are stored, imports that lose nothing."""

from __future__ import annotations

import shutil

import pytest

from tests.airtrace_runner import airtrace

FULL = [
    ("WLC", "wlc_ip", "10.0.0.5"),
    ("WLC", "wlc_user", "admin"),
    ("WLC", "wlc_pasw", None),
    ("AP", "ap_user", "apadmin"),
    ("AP", "ap_pasw", None),
    ("FTP", "ftp_user", "ftpuser"),
    ("FTP", "scp_port", "2222"),
]


def settings(workdir) -> dict[str, str]:
    """ "SECTION key" -> value as `config show` prints it (secrets masked)."""
    shown = airtrace(workdir, "config", "show").stdout
    rows = [line.split("│") for line in shown.splitlines() if line.count("│") == 2]
    return {f"{s.strip()} {k.strip()}": v.strip() for s, k, v in rows}


@pytest.fixture(scope="module")
def configured_once(tmp_path_factory):
    folder = tmp_path_factory.mktemp("configured")
    for section, key, value in FULL:
        args = [section, key] if value is None else [section, key, value]
        done = airtrace(folder, "config", "set", *args, stdin=f"{key}-secret\n")
        assert done.returncode == 0, done.stderr
    return folder


@pytest.fixture
def configured(configured_once, tmp_path):
    """A working folder whose configuration has every setting of FULL."""
    shutil.copytree(configured_once / "confd", tmp_path / "confd")
    return tmp_path


def test_importing_a_file_with_one_setting_changes_that_setting_only(configured):
    config = configured / "confd" / "config.ini"
    before_text, before = config.read_bytes(), settings(configured)
    legacy = configured / "one-setting.txt"
    legacy.write_text("# from the old tool\nWlcIpaddr: 10.1.1.1\nap_enable:\nOldOption = 5\n")
    done = airtrace(configured, "config", "import", str(legacy))
    assert done.returncode == 0, done.stderr
    assert settings(configured) == {**before, "WLC wlc_ip": "10.1.1.1"}
    assert "set WLC wlc_ip = 10.1.1.1 (was '10.0.0.5')" in done.stdout
    assert "empty in the file, left as they were: ap_enable" in done.stdout
    assert "not imported, unknown settings: OldOption" in done.stdout
    assert "1 setting(s) changed" in done.stdout
    backup = configured / "confd" / "config.ini.bak"
    assert backup.read_bytes() == before_text
    assert backup.stat().st_mode & 0o777 == 0o600


def test_importing_an_ini_file_takes_its_known_settings_and_names_the_others(configured):
    source = configured / "other.ini"
    source.write_text(
        "[WLC]\nWlcIpaddr = 10.2.2.2\nwlc_pasw = new-pw\n[Extra]\nnote = x\n"
        "[FTP]\nscp_port = 2222\nftp_proto = SFTP\nmystery = 1\n"
    )
    done = airtrace(configured, "config", "import", str(source))
    assert done.returncode == 0, done.stderr
    assert "set WLC wlc_ip = 10.2.2.2" in done.stdout
    assert "set WLC wlc_pasw = ******** (changed)" in done.stdout
    assert "set FTP ftp_proto = SFTP" in done.stdout
    assert "already as in the file: FTP scp_port" in done.stdout
    assert "not imported, unknown settings: Extra note, FTP mystery" in done.stdout
    assert "new-pw" not in done.stdout
    stored = (configured / "confd" / "config.ini").read_text()
    assert "wlc_pasw = ENC::" in stored and "new-pw" not in stored and "mystery" not in stored
    assert settings(configured)["WLC wlc_user"] == "admin"


@pytest.mark.parametrize(
    ("content", "problem"),
    [
        ("WlcIpaddr: 10.1.1\nwlc_user: someone\n", "WLC wlc_ip: '10.1.1' is not an IPv4 address"),
        # A stored form that does not unscramble (another key, or damaged) would be kept as is.
        (
            "[AP]\nap_user = someone\nap_pasw = ENC::not-scrambled-here\n",
            "AP ap_pasw: a secret cannot begin with ENC::, the mark of a scrambled value",
        ),
    ],
    ids=["bad-address", "foreign-stored-secret"],
)
def test_an_import_with_a_bad_value_changes_nothing(configured, content, problem):
    config = configured / "confd" / "config.ini"
    before = config.read_bytes()
    source = configured / "bad.txt"
    source.write_text(content)
    done = airtrace(configured, "config", "import", str(source))
    assert done.returncode == 1
    assert done.stderr.strip() == f"airtrace: nothing imported from {source}: {problem}"
    assert config.read_bytes() == before
    assert not (configured / "confd" / "config.ini.bak").exists()


@pytest.mark.parametrize(
    ("args", "stdin", "message"),
    [
        (["wlc", "wlc_ip", "10.0.0.9"], None, "unknown section 'wlc' (did you mean WLC?)"),
        (["WLC", "wlc_pass"], "pw\n", "unknown key 'wlc_pass' in WLC (did you mean wlc_pasw?)"),
        (["AP", "wlc_ip", "10.0.0.9"], None, "wlc_ip belongs to section WLC, not AP"),
        (["WLC", "wlc_ip", "10.0.0"], None, "'10.0.0' is not an IPv4 address"),
        (["WLC", "wlc_ip", " 10.0.0.9"], None, "' 10.0.0.9' begins or ends with white space"),
        (["WLC", "wlc_user", "admin\u00a0"], None, "'admin\\xa0' begins or ends with white"),
        (["FTP", "ftp_user", "\u3000ftp"], None, "'\\u3000ftp' begins or ends with white"),
        (["WLC", "wlc_user", "admin\u0085"], None, "control characters"),
        (["WLC", "wlc_user", "ad\udcffmin"], None, "bytes that are not UTF-8 text"),
        (["FTP", "scp_port", "65536"], None, "is not a port number (1 to 65535)"),
        (["FTP", "scp_port", "２２"], None, "is not a port number"),
        (["FTP", "ftp_proto", "sftp"], None, "is not one of TFTP, SFTP (did you mean SFTP?)"),
        (["FTP", "ftp_path", "/images/a b.tar"], None, "blanks are not allowed"),
        (["FTP", "ftp_addr", "files;reload"], None, "neither an IPv4 address nor a host name"),
        (["WLC", "wlc_user", "admin\nreload"], None, "control characters"),
        (["AP", "ap_enable"], "\n", "a secret cannot be empty"),
        (["AP", "ap_enable"], "ENC::\n", "a secret cannot begin with ENC::"),
        (["WLC", "wlc_pasw"], "ENC::KjoCJ1pGQQ==\n", "a secret cannot begin with ENC::"),
        (["AP", "ap_enable", "plain"], None, "never from the command line"),
    ],
    ids=lambda case: case if isinstance(case, str) else None,
)
def test_refused_settings_leave_the_file_as_it_was(configured, args, stdin, message):
    config = configured / "confd" / "config.ini"
    before = config.read_bytes()
    done = airtrace(configured, "config", "set", *args, stdin=stdin)
    assert done.returncode == 1
    assert message in done.stderr and len(done.stderr.splitlines()) == 1
    assert config.read_bytes() == before


def test_accepted_values_and_the_settings_still_missing(tmp_path):
    for args in (
        ["WLC", "WLC_IP", "10.0.0.9"],
        ["FTP", "ftp_addr", "files.example.net"],
        ["FTP", "ftp_proto", "SFTP"],
        ["FTP", "scp_port", "22"],
    ):
        done = airtrace(tmp_path, "config", "set", *args)
        assert done.returncode == 0, done.stderr
    shown = airtrace(tmp_path, "config", "show").stdout
    assert settings(tmp_path)["WLC wlc_ip"] == "10.0.0.9"
    assert shown.splitlines()[-1] == (
        "not set yet: WLC wlc_user, WLC wlc_pasw, AP ap_user, AP ap_pasw, AP ap_enable, "
        "FTP ftp_path, FTP ftp_user, FTP ftp_pasw"
    )


def test_a_secret_keeps_its_surrounding_blanks(sweep, tmp_path):
    # Stored scrambled, a secret is read back exactly as typed, blanks included.
    done = airtrace(tmp_path, "config", "set", "AP", "ap_pasw", stdin="\u00a0pass word \n")
    assert done.returncode == 0, done.stderr
    store = sweep.IniStore(str(tmp_path / "confd" / "config.ini"))
    assert store.get("AP", "ap_pasw") == "\u00a0pass word "


BAD_FILES = [
    # (content, the line at fault, what is said of it)
    (b"[WLC]\r\nwlc_user = ad\xffmin\n", 2, "not UTF-8 text (byte 0xff)"),
    (b"[WLC]\nwlc_ip = 10.0.0.5\n\n[WLC]\n", 4, "section 'WLC' is given twice"),
    (b"[AP]\nap_user = a\nAP_USER = b\n", 3, "key 'ap_user' is given twice in section 'AP'"),
    (b"[AP]\nap_user = a\njust words\n", 3, "neither a [section], a key = value line"),
]


@pytest.mark.parametrize(("content", "line", "what"), BAD_FILES)
def test_a_settings_file_the_store_refuses_is_named_with_its_line(tmp_path, content, line, what):
    config = tmp_path / "confd" / "config.ini"
    config.parent.mkdir()
    config.write_bytes(content)
    source = tmp_path / "settings.ini"
    source.write_bytes(content)
    for args, named in ((["show"], config), (["import", str(source)], source)):
        done = airtrace(tmp_path, "config", *args)
        assert done.returncode == 1
        assert done.stderr.startswith(f"airtrace: {named} line {line}: {what}")
        assert len(done.stderr.splitlines()) == 1
    assert config.read_bytes() == content


def test_importing_a_folder_says_so(tmp_path):
    done = airtrace(tmp_path, "config", "import", str(tmp_path))
    assert (done.returncode, done.stderr) == (
        1,
        f"airtrace: {tmp_path} is a folder, not a settings file\n",
    )
