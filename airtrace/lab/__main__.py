"""airtrace.lab.__main__: `python -m airtrace.lab`, the same as `airtrace lab`."""

import sys

from .process.cli import main

sys.exit(main())
