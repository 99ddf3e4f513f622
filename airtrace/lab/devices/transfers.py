"""airtrace.lab.devices.transfers: an AP copying a file from the lab's TFTP/SFTP/SCP server.

"copy URL flash:NAME" and "archive download-sw [/OPTIONS] URL" share this. SFTP and SCP ask for
a user name and a password (an empty answer takes the one set by "ip sftp username/password");
TFTP asks nothing. Progress is printed as "!" (and "." for an archive) while the transfer runs;
the answer ends with the prompt, and with a failure text that starts with "%Error opening".
"""

from __future__ import annotations

from dataclasses import dataclass

from ..fleet import faults as f
from .console import Console

PROGRESS_STEPS = 8
SCHEMES = ("tftp", "sftp", "scp")


@dataclass(frozen=True)
class Url:
    scheme: str
    host: str
    path: str  # without leading slashes

    @classmethod
    def parse(cls, text: str) -> Url | None:
        scheme, sep, rest = text.partition("://")
        if not sep or scheme.lower() not in SCHEMES:
            return None
        host, _, path = rest.partition("/")
        return cls(scheme.lower(), host.rpartition("@")[2], path.lstrip("/"))


async def copy(console: Console, argument: str) -> None:
    words = argument.split()
    url = Url.parse(words[0])
    if len(words) != 2 or url is None or not words[1].startswith("flash:"):
        await console.answer(f"%Error opening {words[0]} (Invalid argument)")
        return
    await _transfer(console, words[0], url, archive=False)


async def archive_download(console: Console, argument: str) -> None:
    sources = [w for w in argument.split() if "://" in w]
    url = Url.parse(sources[0]) if sources else None
    if url is None:
        await console.answer("%Error: no source URL given (Invalid argument)")
        return
    await _transfer(console, sources[0], url, archive=True)


async def _transfer(console: Console, source: str, url: Url, *, archive: bool) -> None:
    server = console.setup.file_server
    login_ok = True
    if url.scheme in ("sftp", "scp"):
        user = await console.ask("Username: ")
        password = None if user is None else await console.ask("Password: ", echo=False)
        if password is None:
            return
        user = user.strip() or console.settings.get("sftp_username", "")
        password = password or console.settings.get("sftp_password", "")
        login_ok = user == server.user and password == server.password
    error = None
    if url.host != server.address:
        error = "Timed out"
    elif not login_ok:
        error = "Permission denied"
    elif url.path not in server.files:
        error = "No such file or directory"
    if error:
        await console.answer(f"%Error opening {source} ({error})")
        return
    size = server.files[url.path]
    await console.progress(f"Accessing {source}...\n", 0)
    for step in range(PROGRESS_STEPS):
        if step == PROGRESS_STEPS // 2 and console.faulty(f.DROP_DURING_COPY):
            await console.drop_after(b"")
            return
        mark = "." if archive and step % 2 else "!"
        await console.progress(mark * 10, server.transfer_seconds / PROGRESS_STEPS)
    seconds = server.transfer_seconds
    if archive:
        await console.answer(_archive_tail(url.path, size))
    else:
        image = "Image transfer complete\n" if url.path.endswith(".tar") else ""
        rate = int(size / max(seconds, 1e-3))
        await console.answer(
            f"\n[OK - {size} bytes]\n{image}\n"
            f"{size} bytes copied in {seconds:.3f} secs ({rate} bytes/sec)"
        )


def _archive_tail(path: str, size: int) -> str:
    name = path.rpartition("/")[2]
    return (
        "\n"
        "examining image...\n"
        f"extracting info ({size} bytes)\n"
        "Image info:\n"
        f"    Image Name: {name}\n"
        "    Version Directory: part2\n"
        "Extracting images from archive into flash...\n"
        "Archive done.\n"
    )
