#!/usr/bin/python3
# Validates a selvane-transfer report against its JSON Schema with Debian's python3-jsonschema.
# Usage: validate-report.py SCHEMA REPORT; exit 0 when valid, 1 with the reasons when not.
import json
import sys

import jsonschema

schema = json.load(open(sys.argv[1], encoding="utf-8"))
report = json.load(open(sys.argv[2], encoding="utf-8"))
validator = jsonschema.Draft202012Validator(schema)
errors = sorted(validator.iter_errors(report), key=lambda e: list(e.path))
for error in errors:
    print("/".join(str(p) for p in error.path) + ": " + error.message)
sys.exit(1 if errors else 0)
