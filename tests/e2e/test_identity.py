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


# ----- the message box in the user's language

GERMAN = {"LC_ALL": "de_DE.UTF-8"}
BOX_TITLE = "Example Tool"
BOX_TEXT = "Please close all programs."
GERMAN_TITLE = "Beispielwerkzeug"
GERMAN_TEXT = "Bitte schlie\xdfen Sie alle Programme."
# The box's texts as written are the source texts; the version text has no record here.
GERMAN_BOX = ('0 0 "%s" "%s"\n0 0 "%s" "%s"\n' % (BOX_TITLE, GERMAN_TITLE, BOX_TEXT, GERMAN_TEXT))


def shown_box(kit, env, title):
    """Runs the kit, whose box a helper closes once a box of that title shows: what the box
    showed, as "title=...\\ntext=...\\n". The log quotes the box's texts as written."""
    for name in (kit.log_path(), kit.path("closebox.txt")):
        if os.path.exists(name):
            os.remove(name)
    result = kit.run("/D", env=env, close_box=title)
    assert result.returncode == 0
    box = kit.read("closebox.txt")
    assert box is not None, result.log
    assert loglines.block(loglines.MESSAGE_TITLE(BOX_TITLE),
                          loglines.MESSAGE_TEXT(BOX_TEXT)) in result.log, result.log
    return box.decode("latin-1").replace("\r\n", "\n")


def test_the_box_is_in_the_users_language(kit):
    kit.write_ini(harness.all_sections(MessageTitle=BOX_TITLE, MessageText=BOX_TEXT))
    kit.write("RuzIreDE.LKP", GERMAN_BOX)
    kit.write("RuzIreFR.LKP", lookup_file("5.00 FT2 (fran\xe7ais)"))
    # German and French shipped: the locale decides, and English texts are not looked up.
    assert shown_box(kit, GERMAN, GERMAN_TITLE) == \
        "title=%s\ntext=%s\n" % (GERMAN_TITLE, GERMAN_TEXT)
    assert shown_box(kit, AMERICAN, BOX_TITLE) == "title=%s\ntext=%s\n" % (BOX_TITLE, BOX_TEXT)
    # An unattended run logs the box it would have shown.
    os.remove(kit.log_path())
    result = kit.run(wine_args=["/D", "/Q"], env=GERMAN)
    assert loglines.BOX_NOT_SHOWN_QUIET(GERMAN_TITLE, GERMAN_TEXT) in result.log.split("\n"), \
        result.log
    # German shipped alone: German for everyone, as the version text is.
    os.remove(kit.path("RuzIreFR.LKP"))
    assert shown_box(kit, AMERICAN, GERMAN_TITLE) == \
        "title=%s\ntext=%s\n" % (GERMAN_TITLE, GERMAN_TEXT)
