"""Client-side helpers of the lab tests: driving an AP the way the engine's interactive run does."""

from __future__ import annotations

import time

MARKERS = (
    "archive done",
    "archive download completed",
    "image transfer complete",
    "extracting images",
    "error",
    "failed",
    "fail",
    "no such file",
    "permission denied",
    "connection refused",
    "timed out",
)


def interactive(conn, command: str, user: str | None, password: str | None, limit: float = 20):
    """The engine's interactive run, polled faster: answer prompts, stop at a marker or prompt.

    Returns the whole conversation received and the text since the last answered prompt.
    """
    conn.write_channel(command + "\n")
    conversation = buffer = ""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        time.sleep(0.2)
        text = conn.read_channel()
        conversation += text
        buffer += text
        lower = buffer.lower()
        answer = next(
            (
                reply
                for prompt, reply in (
                    ("username:", user and user + "\n"),
                    ("password:", password and password + "\n"),
                    ("[confirm]", "\n"),
                    ("(yes/no)", "yes\n"),
                )
                if prompt in lower and reply
            ),
            None,
        )
        if answer:
            conn.write_channel(answer)
            buffer = ""
        elif any(m in lower for m in MARKERS) or buffer.strip().endswith(conn.base_prompt + "#"):
            return conversation, buffer
    raise AssertionError(f"no end of the transfer in {conversation!r}")


def url(lab, path: str | None = None, scheme: str = "sftp", host: str | None = None) -> str:
    server = lab.file_server
    return f"{scheme}://{host or server.address}/{path or server.image_path}"
