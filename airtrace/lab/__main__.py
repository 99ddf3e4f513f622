"""python -m airtrace.lab: the same as `airtrace lab`."""

import sys

from .cli import main

sys.exit(main())
