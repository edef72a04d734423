"""Authenticode signing with scripts/sign.sh: a throwaway self-signed code-signing certificate
made here signs SETUP.EXE from PEM files, a PKCS#12 file, a PKCS#11 token (SoftHSM) and with an
RFC 3161 time stamp from a responder on the loopback address; osslsigncode verifies each
signature (given the certificate as the trusted root), a copy with one byte of code changed
fails, and the signed SETUP.EXE still does its job under Wine."""

import http.server
import os
import re
import shutil
import struct
import subprocess
import tempfile
import threading

import harness
import kitrun
from kitrun import loglines

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SIGN = os.path.join(ROOT, "scripts", "sign.sh")
URL = "https://kits.example.test/tool"
SOFTHSM_MODULE = "/usr/lib/softhsm/libsofthsm2.so"
NO_TIME_STAMP_WARNING = ("warning: no time stamp (--timestamp URL): the signature stops verifying "
                         "when the certificate expires")


def run(command, folder, env=None, check=True):
    result = subprocess.run(command, cwd=folder, env=env, capture_output=True, text=True,
                            timeout=120)
    if check and result.returncode != 0:
        raise AssertionError("%s failed (%d):\n%s%s" % (command, result.returncode,
                                                        result.stdout, result.stderr))
    return result


def make_certificate(folder, name, usage):
    run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
         "-keyout", name + ".key", "-out", name + ".pem", "-subj", "/CN=Throwaway " + name,
         "-addext", "extendedKeyUsage=" + usage,
         "-addext", "keyUsage=critical,digitalSignature"], folder)


class Material:
    """The kit author's throwaway certificate and key in every form sign.sh takes, and a
    time-stamping authority's."""

    def __init__(self, folder):
        self.folder = folder
        os.makedirs(folder)
        make_certificate(folder, "author", "codeSigning")
        make_certificate(folder, "tsa", "critical,timeStamping")
        self.write("password.txt", "kit-secret")
        run(["openssl", "pkcs12", "-export", "-in", "author.pem", "-inkey", "author.key",
             "-out", "author.p12", "-passout", "file:password.txt"], folder)
        # A software token holding the key; the certificate stays a file, as with most tokens'
        # signing set-ups.
        os.makedirs(self.path("tokens"))
        self.write("softhsm2.conf", "directories.tokendir = %s\nobjectstore.backend = file\n"
                   "log.level = ERROR\n" % self.path("tokens"))
        self.env = dict(os.environ, SOFTHSM2_CONF=self.path("softhsm2.conf"))
        run(["softhsm2-util", "--init-token", "--free", "--label", "kit", "--pin", "1234",
             "--so-pin", "5678"], folder, self.env)
        run(["openssl", "pkcs8", "-topk8", "-nocrypt", "-in", "author.key", "-out",
             "author.pk8"], folder)
        run(["softhsm2-util", "--import", "author.pk8", "--token", "kit", "--label", "author",
             "--id", "01", "--pin", "1234"], folder, self.env)
        self.write("pin.txt", "1234")
        self.write("tsa.cnf", "[tsa]\ndefault_tsa = tsa_config\n[tsa_config]\n"
                   "serial = %s\nsigner_digest = sha256\ndefault_policy = 1.2.3.4.1\n"
                   "digests = sha256, sha384, sha512\ness_cert_id_alg = sha256\n"
                   % self.path("tsa.serial"))
        self.write("tsa.serial", "01\n")

    def path(self, name):
        return os.path.join(self.folder, name)

    def write(self, name, text):
        with open(self.path(name), "w") as out:
            out.write(text)

    def sign(self, arguments, check=True):
        return run(["bash", SIGN] + arguments, self.folder, self.env, check)

    def verify(self, exe, *extra, check=False):
        return run(["osslsigncode", "verify", "-CAfile", self.path("author.pem")] + list(extra)
                   + ["-in", exe], self.folder, self.env, check)


class TimeStampServer:
    """An RFC 3161 responder on 127.0.0.1 that answers each query with `openssl ts -reply`
    signed by the throwaway authority; it serves until stopped."""

    def __init__(self, material):
        def handle(handler):
            query = handler.rfile.read(int(handler.headers["Content-Length"]))
            with tempfile.TemporaryDirectory() as work:
                with open(os.path.join(work, "query.tsq"), "wb") as out:
                    out.write(query)
                run(["openssl", "ts", "-reply", "-config", material.path("tsa.cnf"),
                     "-queryfile", "query.tsq", "-signer", material.path("tsa.pem"),
                     "-inkey", material.path("tsa.key"), "-out", "reply.tsr"], work)
                with open(os.path.join(work, "reply.tsr"), "rb") as reply:
                    data = reply.read()
            handler.send_response(200)
            handler.send_header("Content-Type", "application/timestamp-reply")
            handler.send_header("Content-Length", str(len(data)))
            handler.end_headers()
            handler.wfile.write(data)

        handler = type("Handler", (http.server.BaseHTTPRequestHandler,),
                       {"do_POST": handle, "log_message": lambda *args: None})
        self.server = http.server.HTTPServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


def code_offset(exe):
    """The file offset of the middle of the first section's raw data (the code)."""
    with open(exe, "rb") as f:
        data = f.read(4096)
    header = struct.unpack_from("<I", data, 0x3C)[0]
    optional_size = struct.unpack_from("<H", data, header + 20)[0]
    first_section = header + 24 + optional_size
    name = data[first_section:first_section + 8].rstrip(b"\0")
    raw_size, raw_pointer = struct.unpack_from("<II", data, first_section + 16)
    assert name == b".text", name
    return raw_pointer + raw_size // 2


def assert_verified(material, exe, what, time_stamped=False, url=URL):
    extra = ["-TSA-CAfile", material.path("tsa.pem")] if time_stamped else []
    result = material.verify(exe, *extra)
    text = result.stdout
    assert result.returncode == 0 and "Signature verification: ok" in text, (what, text,
                                                                             result.stderr)
    assert re.search(r"Message digest algorithm\s*: SHA256", text), (what, text)
    assert "Text description: Orvanex Launch Utility" in text, (what, text)
    if url:
        assert "URL description: %s" % url in text, (what, text)
    else:
        assert "URL description" not in text, (what, text)
    if time_stamped:
        assert "Timestamp Server Signature verification: ok" in text, (what, text)
    else:
        assert "Timestamp is not available" in text, (what, text)


def test_signed_from_every_kind_of_key_verifies_and_a_changed_byte_does_not(kit):
    material = Material(kit.path("signing"))
    unsigned = os.path.join(kit.environment.build_dir, "launch", "SETUP.EXE")
    server = TimeStampServer(material)
    try:
        cases = [
            ("PEM certificate and key", ["--cert", "author.pem", "--key", "author.key"], False,
             URL),
            ("PKCS#12 with its password", ["--pkcs12", "author.p12", "--pass-file",
                                           "password.txt"], False, URL),
            ("PKCS#11 token with its PIN",
             ["--pkcs11-module", SOFTHSM_MODULE, "--cert", "author.pem",
              "--key", "pkcs11:token=kit;object=author", "--pass-file", "pin.txt"], False, URL),
            ("PEM with a time stamp", ["--cert", "author.pem", "--key", "author.key",
                                       "--timestamp", server.url], True, URL),
            ("PEM without a URL", ["--cert", "author.pem", "--key", "author.key"], False, None),
        ]
        for number, (what, signer, time_stamped, url) in enumerate(cases):
            signed = material.path("signed-%d.exe" % number)
            result = material.sign(signer + (["--url", url] if url else []) + [unsigned, signed])
            assert result.stdout.endswith("sign.sh: signed %s\n" % signed), (what, result.stdout)
            # A signature without a time stamp stops verifying when the certificate expires:
            # the signer is told so, and only then.
            assert (NO_TIME_STAMP_WARNING in result.stderr) != time_stamped, (what, result.stderr)
            assert_verified(material, signed, what, time_stamped, url)
    finally:
        server.stop()

    # Trusted only as the given root: without it the throwaway certificate does not verify.
    bare = run(["osslsigncode", "verify", "-in", material.path("signed-0.exe")],
               material.folder, check=False)
    assert bare.returncode != 0, bare.stdout

    # One byte of code changed after signing: the digest no longer matches.
    tampered = material.path("tampered.exe")
    shutil.copy(material.path("signed-0.exe"), tampered)
    with open(tampered, "r+b") as f:
        f.seek(code_offset(tampered))
        byte = f.read(1)
        f.seek(-1, os.SEEK_CUR)
        f.write(bytes([byte[0] ^ 0x01]))
    result = material.verify(tampered)
    assert result.returncode != 0 and "Signature verification: ok" not in result.stdout, \
        result.stdout


def test_the_signed_executable_still_does_its_job(kit):
    # Signed in place, as a kit author signs the build's SETUP.EXE.
    material = Material(kit.path("signing"))
    material.sign(["--cert", "author.pem", "--key", "author.key", "--url", URL,
                   kit.path(kit.exe_name)])
    assert_verified(material, kit.path(kit.exe_name), "in place")
    assert os.path.getsize(kit.path(kit.exe_name)) > os.path.getsize(
        os.path.join(kit.environment.build_dir, "launch", "SETUP.EXE"))
    kit.write_ini(harness.section(harness.NT, Command=kit.child_command()))
    result = kit.run("/D")
    assert result.returncode == 0
    assert loglines.block(loglines.LAUNCHING(kit.child_command())) in result.log, result.log
    assert kit.child_record() is not None
    assert loglines.block(loglines.MAIN_EXIT.text) in result.log, result.log


def test_a_signer_given_wrongly_signs_nothing(kit):
    material = Material(kit.path("signing"))
    target = material.path("never.exe")
    unsigned = os.path.join(kit.environment.build_dir, "launch", "SETUP.EXE")
    cases = [
        ("no key at all", ["--url", URL]),
        ("a certificate without its key", ["--cert", "author.pem", "--url", URL]),
        ("PKCS#12 mixed with PEM", ["--pkcs12", "author.p12", "--key", "author.key",
                                    "--url", URL]),
        ("a token without the certificate", ["--pkcs11-module", SOFTHSM_MODULE,
                                             "--key", "pkcs11:token=kit;object=author",
                                             "--url", URL]),
        ("the wrong PKCS#12 password", ["--pkcs12", "author.p12", "--pass-file", "pin.txt",
                                        "--url", URL]),
    ]
    for what, arguments in cases:
        result = material.sign(arguments + [unsigned, target], check=False)
        assert result.returncode != 0, (what, result.stdout)
        assert not os.path.exists(target), what
    assert not [name for name in os.listdir(material.folder) if name.startswith(".signing")]


def test_the_installed_command_wants_a_file_and_speaks_as_kitsign(kit):
    """The script as the package installs it, a copy named kitsign outside a source tree, and
    the same script inside a source tree (a scratch one, so that the build is not signed)."""
    material = Material(kit.path("signing"))
    unsigned = os.path.join(kit.environment.build_dir, "launch", "SETUP.EXE")
    installed = material.path("bin/kitsign")
    tree = material.path("tree")
    os.makedirs(os.path.dirname(installed))
    for folder in ("scripts", "launch", "build/windows/launch"):
        os.makedirs(os.path.join(tree, folder))
    shutil.copy(SIGN, installed)
    shutil.copy(SIGN, os.path.join(tree, "scripts", "sign.sh"))
    shutil.copy(os.path.join(ROOT, "CMakePresets.json"), tree)
    built = os.path.join(tree, "build", "windows", "launch", "SETUP.EXE")
    shutil.copy(unsigned, built)
    shutil.copy(unsigned, material.path("SETUP.EXE"))
    key = ["--cert", "author.pem", "--key", "author.key"]

    cases = [
        # what, command, exit status, stdout's first line, stderr's first line
        ("--version", [installed, "--version"], 0, "kitsign " + kitrun.VERSION, ""),
        ("-h", [installed, "-h"], 0, "usage: kitsign [options] FILE [OUT]", ""),
        ("no FILE", [installed] + key, 2, "",
         "kitsign: no FILE given: kitsign [options] FILE [OUT]"),
        ("an unknown option", [installed, "--cert", "author.pem", "--keyfile", "author.key",
                               "SETUP.EXE"], 2, "", "kitsign: unknown option --keyfile"),
        ("a value missing", [installed, "SETUP.EXE", "--cert"], 2, "",
         "kitsign: --cert wants a value: CERT.pem"),
        ("three files", [installed] + key + ["SETUP.EXE", "a.exe", "b.exe"], 2, "",
         "kitsign: one FILE and at most one OUT: SETUP.EXE a.exe b.exe"),
        ("a missing FILE", [installed] + key + ["NOSUCH.EXE"], 1, "",
         "kitsign: no file NOSUCH.EXE"),
        ("the source tree's --version", ["bash", os.path.join(tree, "scripts", "sign.sh"),
                                         "--version"], 0, "sign.sh " + kitrun.VERSION, ""),
    ]
    for what, command, status, out, err in cases:
        result = run(command, material.folder, check=False)
        assert result.returncode == status, (what, result.returncode, result.stdout,
                                             result.stderr)
        assert (result.stdout.splitlines() or [""])[0] == out, (what, result.stdout)
        assert (result.stderr.splitlines() or [""])[0] == err, (what, result.stderr)
        assert "build/windows" not in result.stdout + result.stderr, (what, result.stderr)
    with open(material.path("SETUP.EXE"), "rb") as copy, open(unsigned, "rb") as original:
        assert copy.read() == original.read(), "a usage error changed SETUP.EXE"

    # Inside a source tree, FILE is the build's SETUP.EXE when none is given.
    result = run(["bash", os.path.join(tree, "scripts", "sign.sh")] + key, material.folder)
    assert result.stdout.endswith("sign.sh: signed %s\n" % built), result.stdout
    assert_verified(material, built, "the source tree's default FILE", url=None)
