#!/usr/bin/env python3
"""End-to-end tests of fwimage as a process: its standard streams, a full disk, outputs that are not files.

Usage: test_fwimage.py PATH-TO-FWIMAGE
"""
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


if __name__ == "__main__":
    FWIMAGE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
