#!/usr/bin/env python3
"""End-to-end tests of fwimage as a process: its standard streams, a full disk, outputs that are not files,
signatures made and checked both ways with the openssl command.

Usage: test_fwimage.py PATH-TO-FWIMAGE
"""
import hashlib
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

FWIMAGE = None


def run(args, timeout=60, **kwargs):
    return subprocess.run([FWIMAGE] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout,
                          **kwargs)


def shell(script, *args):
    """Runs fwimage through sh, for redirections Python cannot express (a closed descriptor)."""
    return subprocess.run(["sh", "-c", script, FWIMAGE] + list(args), stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=60)


class Folder(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tz480-fwimage-")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def entries(self):
        return sorted(os.listdir(self.dir))


class LostReport(Folder):
    """The report counts only once it is written; the file written is never where the report goes."""

    def test_a_closed_or_full_standard_output_is_74_with_the_reason(self):
        reference = self.path("ref.out")
        self.assertEqual(run(["sboot", reference]).returncode, 0)
        for what, script, reason in [
            ("stdout closed", '"$0" sboot "$1" >&-', b"Bad file descriptor"),
            ("stdout and stderr closed", '"$0" sboot "$1" >&- 2>&-', b""),
            ("stdout full", '"$0" sboot "$1" >/dev/full', b"No space left on device"),
        ]:
            with self.subTest(what):
                out = self.path("SBOOT.OUT")
                result = shell(script, out)
                self.assertEqual(result.returncode, 74, result.stderr)
                if reason:
                    self.assertEqual(result.stderr, b"fwimage: cannot write the report: " + reason + b"\n")
                with open(out, "rb") as written, open(reference, "rb") as expected:
                    self.assertEqual(written.read(), expected.read(), "the image holds no report")
                os.unlink(out)
        self.assertEqual(self.entries(), ["ref.out"])

    def test_closed_standard_input_and_error_do_not_matter(self):
        result = shell('"$0" nk "$1" <&- 2>&-', self.path("NK.OUT"))
        self.assertEqual(result.returncode, 0)
        self.assertEqual(os.path.getsize(self.path("NK.OUT")), 10485760)


class FullDisk(Folder):
    """A write that fails half-way leaves the old file in place, no part of the new one, and says why."""

    def setUp(self):
        super().setUp()
        self.old = b"the package of yesterday"
        with open(self.path("TZ480.PFU"), "wb") as f:
            f.write(self.old)
        self.assertEqual(run(["nk", self.path("NK.OUT")]).returncode, 0)

    def test_a_file_size_limit_mid_write(self):
        def limit():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (1 << 20, 1 << 20))

        result = run(["package", self.path("TZ480.PFU"), "--nk", self.path("NK.OUT")], preexec_fn=limit)
        self.assertEqual(result.returncode, 74, result.stderr)
        self.assertEqual(result.stderr, b"fwimage: cannot write " + self.path("TZ480.PFU").encode() +
                         b": File too large\n")
        with open(self.path("TZ480.PFU"), "rb") as f:
            self.assertEqual(f.read(), self.old)
        self.assertEqual(self.entries(), ["NK.OUT", "TZ480.PFU"])

    def test_a_full_file_system(self):
        # A 64 KiB file system of its own, in a mount namespace: where the machine allows one.
        if subprocess.run(["unshare", "-rm", "true"], capture_output=True).returncode != 0:
            self.skipTest("no mount namespace here")
        with open(self.path("part.out"), "wb") as f:
            f.write(os.urandom(100000))
        os.mkdir(self.path("small"))
        script = r'''
            mount -t tmpfs -o size=64k tmpfs "$1/small" || exit 99
            printf 'the package of yesterday' >"$1/small/TZ480.PFU"
            "$0" package "$1/small/TZ480.PFU" --nk "$1/part.out"
            echo "status $?"
            ls -A "$1/small"
            cat "$1/small/TZ480.PFU"
        '''
        result = subprocess.run(["unshare", "-rm", "sh", "-c", script, FWIMAGE, self.dir], capture_output=True,
                                timeout=60)
        if result.returncode == 99:
            self.skipTest("no tmpfs here")
        self.assertEqual(result.stdout.decode().split("\n"), ["status 74", "TZ480.PFU", "the package of yesterday"])
        self.assertEqual(result.stderr, b"fwimage: cannot write " + self.path("small/TZ480.PFU").encode() +
                         b": No space left on device\n")


class OutputsThatAreNotFiles(Folder):
    def test_a_pipe_under_the_output_name_is_refused_without_waiting(self):
        os.mkfifo(self.path("TZ480.PFU"))
        os.mkfifo(self.path("part.out"))
        for args in (["sboot", self.path("TZ480.PFU")], ["package", self.path("x.pfu"), "--nk", self.path("part.out")]):
            with self.subTest(args[0]):
                result = run(args, timeout=20)
                self.assertEqual(result.returncode, 65, result.stderr)
                self.assertIn(b"it is not a regular file", result.stderr)
        self.assertEqual(self.entries(), ["TZ480.PFU", "part.out"])


def openssl(*args):
    subprocess.run(["openssl"] + list(args), check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                   timeout=120)


class Signatures(unittest.TestCase):
    """Detached signatures as the openssl command makes and checks them; keys made by openssl for this run."""

    @classmethod
    def setUpClass(cls):
        cls.keys = tempfile.mkdtemp(prefix="tz480-fwimage-keys-")
        made = {"signer": ["genrsa", "2048"], "other": ["genrsa", "3072"], "small": ["genrsa", "1024"],
                "ec": ["genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256"]}
        for name, how in made.items():
            openssl(how[0], "-out", cls.key(name), *how[1:])
            openssl("pkey", "-in", cls.key(name), "-pubout", "-out", cls.key(name + ".pub"))
        openssl("pkey", "-in", cls.key("signer"), "-aes128", "-passout", "pass:secret", "-out", cls.key("locked"))
        der = subprocess.run(["openssl", "pkey", "-pubin", "-in", cls.key("signer.pub"), "-outform", "DER"],
                             check=True, capture_output=True).stdout
        cls.fingerprint = hashlib.sha256(der).hexdigest()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.keys)

    @classmethod
    def key(cls, name):
        return os.path.join(cls.keys, name + ".pem")

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tz480-fwimage-")
        self.file = os.path.join(self.dir, "TZ480.PFU")
        self.assertEqual(run(["nk", os.path.join(self.dir, "NK.OUT"), "--size=300000"]).returncode, 0)
        self.assertEqual(run(["package", self.file, "--nk", os.path.join(self.dir, "NK.OUT")]).returncode, 0)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def verify(self, *extra, key="signer.pub"):
        return run(["verify", "--key", self.key(key), *extra, self.file], timeout=20)

    def test_openssl_and_fwimage_make_the_same_signature_and_each_accepts_the_others(self):
        openssl("dgst", "-sha256", "-sign", self.key("signer"), "-out", self.file + ".sig", self.file)
        result = self.verify()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.decode(), "%s: signature valid, made by %s (key %s)\n" %
                         (self.file, self.key("signer.pub"), self.fingerprint))
        with open(self.file + ".sig", "rb") as f:
            theirs = f.read()

        os.unlink(self.file + ".sig")
        result = run(["sign", "--key", self.key("signer"), self.file])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.decode(), "wrote %s.sig (256 bytes; key %s)\n" % (self.file, self.fingerprint))
        checked = subprocess.run(["openssl", "dgst", "-sha256", "-verify", self.key("signer.pub"), "-signature",
                                  self.file + ".sig", self.file], capture_output=True)
        self.assertEqual((checked.returncode, checked.stdout), (0, b"Verified OK\n"), checked.stderr)
        with open(self.file + ".sig", "rb") as f:
            self.assertEqual(f.read(), theirs, "PKCS #1 v1.5 signatures are deterministic")
        self.assertEqual(sorted(os.listdir(self.dir)), ["NK.OUT", "TZ480.PFU", "TZ480.PFU.sig"])

    def test_any_of_several_keys_and_a_signature_named_elsewhere(self):
        sig = os.path.join(self.dir, "elsewhere.bin")
        self.assertEqual(run(["sign", "--key", self.key("other"), "--signature", sig, self.file]).returncode, 0)
        result = run(["verify", "--key", self.key("signer.pub"), "--key", self.key("other.pub"), "--signature", sig,
                      self.file])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(b"made by " + self.key("other.pub").encode(), result.stdout)
        self.assertEqual(self.verify("--signature", sig).returncode, 1)

    def test_signatures_that_do_not_hold_are_refused_with_the_reason(self):
        openssl("dgst", "-sha256", "-sign", self.key("signer"), "-out", self.file + ".good", self.file)
        with open(self.file + ".good", "rb") as f:
            good = f.read()

        def changed_file():
            with open(self.file, "r+b") as f:
                f.seek(100000)
                byte = f.read(1)
                f.seek(100000)
                f.write(bytes([byte[0] ^ 1]))
            write_sig(good)

        def write_sig(data):
            with open(self.file + ".sig", "wb") as f:
                f.write(data)

        cases = [
            ("no signature", lambda: None, "missing: no signature file {file}.sig"),
            ("a changed byte in the file", changed_file,
             "invalid: the signature was not made by a trusted key over these bytes"),
            ("a changed byte in the signature", lambda: write_sig(good[:-1] + bytes([good[-1] ^ 0x80])),
             "invalid: the signature was not made by a trusted key over these bytes"),
            ("made by another key", lambda: openssl("dgst", "-sha256", "-sign", self.key("other"), "-out",
                                                     self.file + ".sig", self.file),
             "invalid: the signature is 384 bytes long, which no trusted key's signature is"),
            ("truncated", lambda: write_sig(good[:200]),
             "invalid: the signature is 200 bytes long, which no trusted key's signature is"),
            ("empty", lambda: write_sig(b""), "invalid: the signature is 0 bytes long"),
            ("too long", lambda: write_sig(good * 9),
             "invalid: the signature file {file}.sig is 2304 bytes long, longer than any signature"),
            ("a folder", lambda: os.mkdir(self.file + ".sig"),
             "invalid: cannot use the signature file {file}.sig: it is a folder"),
            ("a pipe with no writer", lambda: os.mkfifo(self.file + ".sig"),
             "invalid: cannot use the signature file {file}.sig: it is not a regular file"),
        ]
        for what, make, reason in cases:
            with self.subTest(what):
                self.setUp()
                make()
                result = self.verify()
                self.assertEqual(result.returncode, 1, result.stderr)
                expected = "%s: signature %s" % (self.file, reason.format(file=self.file))
                self.assertTrue(result.stdout.decode().startswith(expected), result.stdout)
                self.assertEqual(result.stderr, b"")
                self.tearDown()
        self.setUp()  # for tearDown

    def test_keys_that_cannot_be_used_are_refused_with_the_reason(self):
        os.mkfifo(os.path.join(self.dir, "fifo.pem"))
        cases = [
            ("verify", "small.pub", b"fewer than 2048"),
            ("verify", "ec.pub", b"RSA"),
            ("verify", "signer", b"refused"),  # a private key where a public one belongs
            ("sign", "small", b"fewer than 2048"),
            ("sign", "ec", b"RSA"),
            ("sign", "locked", b"encrypted"),
            ("sign", "signer.pub", b"refused"),
        ]
        openssl("dgst", "-sha256", "-sign", self.key("signer"), "-out", self.file + ".sig", self.file)
        for action, key, reason in cases:
            with self.subTest(action=action, key=key):
                result = run([action, "--key", self.key(key), self.file])
                self.assertEqual(result.returncode, 65, result.stderr)
                self.assertTrue(result.stderr.startswith(b"fwimage: the key " + self.key(key).encode() +
                                                         b" is refused: "), result.stderr)
                self.assertIn(reason, result.stderr)
                self.assertEqual(result.stdout, b"")
        with open(os.path.join(self.dir, "big.pem"), "wb") as f:
            f.write(b"-" * 65537)
        for action in ("sign", "verify"):
            for key, reason in [("fifo.pem", b": it is not a regular file\n"),
                                ("big.pem", b": 65537 bytes, more than the 65536 a key file can have\n")]:
                with self.subTest(action=action, key=key):
                    result = run([action, "--key", os.path.join(self.dir, key), self.file], timeout=20)
                    self.assertEqual(result.returncode, 65, result.stderr)
                    self.assertEqual(result.stderr, b"fwimage: cannot read the key " +
                                     os.path.join(self.dir, key).encode() + reason)
        with open(self.file + ".sig", "rb") as f:
            self.assertEqual(len(f.read()), 256, "a refused key writes nothing")

    def test_a_file_to_sign_or_verify_that_is_a_pipe_or_folder_is_refused_unread(self):
        os.mkfifo(os.path.join(self.dir, "fifo"))
        for action, key in [("sign", "signer"), ("verify", "signer.pub")]:
            for name, reason in [("fifo", b"it is not a regular file"), ("", b"it is a folder")]:
                with self.subTest(action=action, file=name or "folder"):
                    target = os.path.join(self.dir, name)
                    result = run([action, "--key", self.key(key), target], timeout=20)
                    self.assertEqual((result.returncode, result.stdout), (65, b""), result.stderr)
                    self.assertEqual(result.stderr, b"fwimage: cannot read %s: %s\n" % (target.encode(), reason))
        self.assertEqual(sorted(os.listdir(self.dir)), ["NK.OUT", "TZ480.PFU", "fifo"])

    def test_sign_replaces_an_old_signature_but_never_writes_through_a_link_or_over_the_file(self):
        with open(self.file + ".sig", "wb") as f:
            f.write(b"old")
        self.assertEqual(run(["sign", "--key", self.key("signer"), self.file]).returncode, 0)
        self.assertEqual(self.verify().returncode, 0)
        os.unlink(self.file + ".sig")
        target = os.path.join(self.dir, "target")
        with open(target, "wb") as f:
            f.write(b"left alone")
        os.symlink(target, self.file + ".sig")
        for sig, reason in [(self.file + ".sig", b"it is a symbolic link"), (self.file, b"it is the file being signed")]:
            with self.subTest(sig):
                result = run(["sign", "--key", self.key("signer"), "--signature", sig, self.file])
                self.assertEqual(result.returncode, 65, result.stderr)
                self.assertIn(reason, result.stderr)
        with open(target, "rb") as f:
            self.assertEqual(f.read(), b"left alone")
        self.assertEqual(run(["inspect", self.file]).returncode, 0, "the package is unchanged")

    def test_inspect_with_a_key_decides_as_a_device_that_trusts_it(self):
        plain = run(["inspect", self.file])
        self.assertEqual(plain.returncode, 0)
        self.assertNotIn(b"signature", plain.stdout)
        result = run(["inspect", "--key", self.key("signer.pub"), self.file])
        self.assertEqual(result.returncode, 1)
        self.assertTrue(result.stdout.endswith(
            b"ErrorText   : Image file is not signed!\\nThis device installs signed images only.\n"
            b"signature   : missing: it is not signed: no signature file 'TZ480.PFU.sig' beside it\n"
            b"result      : 0x40 CHK_SIGNATURE (refused)\n"), result.stdout)
        self.assertEqual(run(["sign", "--key", self.key("signer"), self.file]).returncode, 0)
        result = run(["inspect", "--key", self.key("other.pub"), "--key", self.key("signer.pub"), self.file])
        self.assertEqual(result.returncode, 0, result.stdout)
        for line in ["  log: [FirmLoader] Signature of '\\Storage Card\\TZ480.PFU' Is Verified.(key=%s)\n" %
                     self.fingerprint,
                     "signature   : valid, made by %s (key %s)\nresult      : 0x00 CHK_OK (accepted)\n" %
                     (self.key("signer.pub"), self.fingerprint)]:
            self.assertIn(line.encode(), result.stdout)
        result = run(["inspect", "--key", self.key("other.pub"), self.file])
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn(b"result      : 0x40 CHK_SIGNATURE (refused)\n", result.stdout)
        result = run(["inspect", "--key", self.key("ec.pub"), self.file])
        self.assertEqual((result.returncode, result.stdout), (65, b""), result.stderr)


if __name__ == "__main__":
    FWIMAGE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
