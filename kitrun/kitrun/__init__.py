"""kitrun: tries a kit of the launch utility under Wine as each kind of machine would run it."""

VERSION = "1.1.0"
