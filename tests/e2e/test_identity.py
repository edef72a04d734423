"""The package version text in the banner: translated through the lookup files shipped beside
SETUP.EXE, in the language that the shipped files or the user's locale select."""

import os

import harness  # noqa: F401 (puts kitrun's package on the path)
from kitrun import loglines

FRENCH = {"LC_ALL": "fr_FR.UTF-8"}
AMERICAN = {"LC_ALL": "en_US.UTF-8"}


def lookup_file(translation):
    # Key, second number, source text, translated text; the key is always recomputed from the
    # source text, so the first number need not be right.
    return '0 1 "5.00 FT2" "%s"\n' % translation


def version_text(kit, env):
    if os.path.exists(kit.log_path()):
        os.remove(kit.log_path())
    result = kit.run("/D", env=env)
    assert result.returncode == 0
    versions = loglines.BANNER_VERSION.find(result.log)
    assert versions, result.log
    return versions[0].group(1)


def test_one_shipped_language_wins_whatever_the_locale(kit):
    kit.write("RuzIreDE.LKP", lookup_file("5.00 FT2 (deutsch)"))
    kit.write("RuzIreEN.LKP", lookup_file("5.00 FT2 (english)"))
    assert version_text(kit, FRENCH) == "5.00 FT2 (deutsch)"
    assert version_text(kit, AMERICAN) == "5.00 FT2 (deutsch)"


def test_several_shipped_languages_follow_the_locale(kit):
    kit.write("RuzIreFR.LKP", lookup_file("5.00 FT2 (fran\xe7ais)"))
    kit.write("RuzIreDE.LKP", lookup_file("5.00 FT2 (deutsch)"))
    assert version_text(kit, FRENCH) == "5.00 FT2 (fran\xe7ais)"
    # English is the language the program's texts are written in: nothing is read.
    assert version_text(kit, AMERICAN) == "5.00 FT2"


def test_package_tokens_in_a_translation_are_replaced(kit):
    kit.write("RuzIreDE.LKP", lookup_file("$PKGFULLNAME$ / $PKGNAME$ / $OTHER$"))
    assert version_text(kit, AMERICAN) == \
        "Orvanex Launch Utility 5.00 FT2 / Orvanex Launch Utility / $OTHER$"


def test_without_lookup_files_the_text_stays(kit):
    assert version_text(kit, FRENCH) == "5.00 FT2"
    assert version_text(kit, AMERICAN) == "5.00 FT2"


def test_a_rejected_file_leaves_the_text_untranslated(kit):
    # A raw line feed inside a quoted text spoils the whole file, including the good record.
    kit.write("RuzIreDE.LKP", lookup_file("5.00 FT2 (deutsch)") + '0 0 "a\nb" "c"\n')
    assert version_text(kit, AMERICAN) == "5.00 FT2"
