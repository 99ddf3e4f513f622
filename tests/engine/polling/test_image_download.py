"""_build_image_download_cmd: the AP commands of an image download from the file server."""

import pytest

from tests.fakes import FakeIni
from tests.public_surface import SWEEP_SURFACE, annotations

SFTP = {"ftp_proto": "SFTP", "ftp_user": "fu", "ftp_pasw": "fp"}
SFTP_LOGIN = ["ip sftp username fu", "ip sftp password fp"]


@pytest.mark.parametrize(
    ("ftp", "commands"),
    [
        ({"ftp_proto": "TFTP", "ftp_addr": "S", "ftp_path": "/images/ap.tar"},
         ["copy tftp://S/images/ap.tar flash:ap.tar"]),
        ({**SFTP, "ftp_addr": "S", "ftp_path": "/images/ap.tar"},
         [*SFTP_LOGIN, "copy sftp://S/images/ap.tar flash:ap.tar"]),
        ({**SFTP, "ftp_addr": "S", "ftp_path": "//images/ap.tar"},
         [*SFTP_LOGIN, "copy sftp://S/images/ap.tar flash:ap.tar"]),
        ({"ftp_addr": "S", "ftp_path": "ap.tar"}, ["copy tftp://S/ap.tar flash:ap.tar"]),
        ({"ftp_addr": "S", "ftp_path": "/images/"}, ["copy tftp://S/images/ flash:"]),
        ({"ftp_addr": "S", "ftp_path": "///"}, ["copy tftp://S/ flash:"]),
        ({**SFTP, "ftp_proto": "sftp", "ftp_addr": "S", "ftp_path": "/a/b"},
         ["copy tftp://S/a/b flash:b"]),
        ({**SFTP, "ftp_proto": " SFTP", "ftp_addr": "S", "ftp_path": "b"},
         ["copy tftp://S/b flash:b"]),
        ({"ftp_proto": "SCP", "ftp_addr": " S ", "ftp_path": "/a b/c d"},
         ["copy tftp:// S /a b/c d flash:c d"]),
        ({}, ["copy tftp:/// flash:"]),
        ({"ftp_proto": "SFTP"}, ["ip sftp username ", "ip sftp password ", "copy sftp:/// flash:"]),
        ({"ftp_addr": "sérveur", "ftp_path": "/ïmages/ap€.tar"},
         ["copy tftp://sérveur/ïmages/ap€.tar flash:ap€.tar"]),
    ],
)  # fmt: skip
def test_build_image_download_cmd(engine, ftp, commands):
    engine.ini = FakeIni({"FTP": ftp})
    result = engine._build_image_download_cmd()
    assert result == commands
    assert type(result) is list
    assert result is not engine._build_image_download_cmd()


def test_build_image_download_cmd_reads_the_store_in_order_with_defaults(engine):
    asked = []

    class Store(FakeIni):
        def get(self, sec, key, default=""):
            asked.append((sec, key, default))
            return super().get(sec, key, default)

    engine.ini = Store()
    engine._build_image_download_cmd()
    assert asked == [
        ("FTP", "ftp_proto", "TFTP"),
        ("FTP", "ftp_addr", ""),
        ("FTP", "ftp_path", ""),
        ("FTP", "ftp_user", ""),
        ("FTP", "ftp_pasw", ""),
    ]


def test_build_image_download_cmd_store_errors_reach_the_caller(engine):
    class Store:
        def get(self, sec, key, default=""):
            raise KeyError(key)

    engine.ini = Store()
    with pytest.raises(KeyError):
        engine._build_image_download_cmd()


def test_build_image_download_cmd_signature(sweep):
    expected = annotations(SWEEP_SURFACE["SweepCore._build_image_download_cmd"])
    assert sweep.SweepCore._build_image_download_cmd.__annotations__ == expected
