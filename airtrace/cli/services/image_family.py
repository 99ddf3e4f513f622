"""airtrace.cli.services.image_family: which APs an image file may be copied to.

An AP image is built for one image family, and an AP runs only images of its own family: the
file's name begins with the family ("ap1g6a-k9w8-tar.17.12.4.213.tar"), and an AP tells the
family it runs in the banner of its "show version" ("Cisco AP Software, (ap1g6a), C9130, RELEASE
SOFTWARE": the second comma-separated field, as the flash analysis reads it). A copy goes only to
an AP whose family is known and the same as the file's.
"""

from __future__ import annotations

import re

# A family name: "ap", a digit or more, "g", a digit or more, and letters (ap1g6, ap1g6a, ap3g3).
_FAMILY = re.compile(r"ap\d+g\d+[a-z]*", re.ASCII | re.IGNORECASE)
# An image file name that begins with a family, which a dash, an underscore or a dot ends.
_FILE_FAMILY = re.compile(r"(ap\d+g\d+[a-z]*)[-_.]", re.ASCII | re.IGNORECASE)
BANNER = "Cisco AP Software"


def family_of_image_file(file_name: str) -> str | None:
    """The family an image file is built for, from the start of its name; None when the name
    does not begin with one."""
    match = _FILE_FAMILY.match(file_name)
    return match[1].lower() if match else None


def family_name(text: str) -> str | None:
    """`text` as a family name (any case, in parentheses or not), or None when it is none."""
    bare = text.strip()
    if bare.startswith("(") and bare.endswith(")"):
        bare = bare[1:-1].strip()
    return bare.lower() if _FAMILY.fullmatch(bare) else None


def family_of_show_version(output: str) -> str | None:
    """The family an AP runs, from its "show version" output: the second field of the first line
    that holds the software banner; None without such a line or field."""
    banner = next((line for line in output.splitlines() if BANNER in line), None)
    fields = banner.split(",") if banner is not None else []
    return family_name(fields[1]) if len(fields) >= 2 else None


def mismatch_reason(image_family: str, ap_family: str) -> str:
    return f"image family {image_family}, AP runs {ap_family}"


def unknown_reason(image_family: str, why: str) -> str:
    return f"image family {image_family}, AP family not read: {why}"


def copy_refusal(image_family: str, ap_family: str | None, why_unknown: str = "") -> str:
    """Why the image must not go to an AP that runs `ap_family` (None: not known, because of
    `why_unknown`); "" when it may."""
    if ap_family is None:
        return unknown_reason(image_family, why_unknown or "no show version")
    if ap_family != image_family:
        return mismatch_reason(image_family, ap_family)
    return ""
