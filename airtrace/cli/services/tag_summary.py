"""airtrace.cli.services.tag_summary: the site tag of each AP, read from the controller's "show ap
tag summary".

One row per AP: its name (the first field, as the controller's AP summary names it), its MAC
address, then normally five fields (site, policy and RF tag, the misconfigured flag, the tag
source). A tag holding blanks is cut from the header's column, or, in a row that a long name
pushed out of the columns, taken as the text between the MAC and the four fields after the tag.
"""

from __future__ import annotations

import difflib
import re
from collections import Counter
from collections.abc import Iterator
from typing import Any

MAC = re.compile(r"^[0-9a-fA-F]{4}\.[0-9a-fA-F]{4}\.[0-9a-fA-F]{4}$")
WORD = re.compile(r"\S+")
MAC_COLUMN = "AP Mac"
SITE_COLUMN = "Site Tag Name"
NEXT_COLUMN = "Policy Tag Name"
FIELDS_AFTER_MAC = 5
TAG_SUMMARY = "show ap tag summary"
TAG_SUMMARY_TIMEOUT = 180  # seconds, as the engine waits for it


def read_tag_summary(engine: Any) -> str:
    """The controller's tag summary, over one controller session of `engine`."""
    session = engine._wlc_connect()
    try:
        return str(session.send_command(TAG_SUMMARY, read_timeout=TAG_SUMMARY_TIMEOUT))
    finally:
        session.disconnect()


def tagged_aps(output: str) -> Iterator[tuple[str, str]]:
    """(AP name, site tag) for each AP row of the tag summary, in its order."""
    columns = None
    for line in output.splitlines():
        if SITE_COLUMN in line and NEXT_COLUMN in line and MAC_COLUMN in line:
            columns = (line.index(MAC_COLUMN), line.index(SITE_COLUMN), line.index(NEXT_COLUMN))
            continue
        words = [(m.start(), m.end()) for m in WORD.finditer(line)]
        at = next((i for i, (a, b) in enumerate(words) if MAC.match(line[a:b])), None)
        if at is None or at == 0 or len(words) - at - 1 < FIELDS_AFTER_MAC:
            continue
        name = line[slice(*words[0])]
        if len(words) - at - 1 == FIELDS_AFTER_MAC:
            yield name, line[slice(*words[at + 1])]
        elif columns is not None and words[at][0] == columns[0]:  # a row in the header's columns
            if line[columns[1] : columns[2]].strip():
                yield name, line[columns[1] : columns[2]].strip()
        else:  # pushed out of the columns: the tag is what lies between the MAC and the others
            yield name, line[words[at][1] : words[-(FIELDS_AFTER_MAC - 1)][0]].strip()


def site_tag_counts(output: str) -> Counter[str]:
    """Site tag -> number of APs carrying it, in the order the tags first appear."""
    return Counter(tag for _, tag in tagged_aps(output))


def site_tags_by_ap(output: str) -> dict[str, str]:
    """AP name -> its site tag (an AP listed twice: its first row)."""
    tags: dict[str, str] = {}
    for name, tag in tagged_aps(output):
        tags.setdefault(name, tag)
    return tags


def closest_tags(asked: str, known: list[str], most: int = 3) -> list[str]:
    """The known tags nearest to `asked`, nearest first; letter case counts for little (a tag
    typed in the wrong case is the first suggestion)."""
    by_folded = {tag.casefold(): tag for tag in reversed(known)}
    near = difflib.get_close_matches(asked.casefold(), list(by_folded), n=most, cutoff=0.5)
    return [by_folded[folded] for folded in near]
