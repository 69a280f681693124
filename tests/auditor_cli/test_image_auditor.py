#!/usr/bin/env python3
"""End-to-end tests of image-auditor on release folders built in temporary folders.

Usage: test_image_auditor.py PATH-TO-IMAGE-AUDITOR
"""
import hashlib
import json
import os
import pty
import random
import resource
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

AUDITOR = None

EDIT_FIELDS = ["1000", "1001", "1002", "1003", "1004", "1005", "1006", "1007", "1015", "1016", "1027", "1028"]


def md5(data):
    return hashlib.md5(data).hexdigest()


def content(name):
    return ("content of " + name).encode()


def run(args, cwd=None, preexec_fn=None):
    return subprocess.run([AUDITOR] + args, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60,
                          preexec_fn=preexec_fn)


def unprivileged():
    """In a child about to run the auditor: drops root's privileges, which permissions do not stop."""
    if os.geteuid() == 0:
        os.setgroups([])
        os.setgid(65534)
        os.setuid(65534)


def release_files(folder, kernel=None):
    """Writes the four files of a separate-images release into folder; returns their manifest text."""
    files = {"NK.out": kernel or content("NK.out"), "EB.out": content("EB.out"), "SB.out": content("SB.out"),
             "FirmLoader.exe": content("FirmLoader.exe")}
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    return "".join("%s %s\r\n" % (label, md5(content(name))) for label, name in [
        ("Kernel :", "NK.out"), ("EBOOT :", "EB.out"), ("SBOOT :", "SB.out"), ("FirmLoader :", "FirmLoader.exe")])


class ReleaseFolder(unittest.TestCase):
    """Each test gets an empty folder and writes a release into it."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tz480-cli-")

    def tearDown(self):
        for root, dirs, files in os.walk(self.dir):
            for name in dirs + files:
                if not os.path.islink(os.path.join(root, name)):
                    os.chmod(os.path.join(root, name), 0o755)
        shutil.rmtree(self.dir)

    def write(self, name, data=None, folder=None):
        path = os.path.join(folder or self.dir, name)
        with open(path, "wb") as f:
            f.write(content(name) if data is None else data)
        return path

    def separate_release(self, folder=None, kernel=None):
        for name in ["NK.out", "EB.out", "SB.out", "FirmLoader.exe"]:
            self.write(name, kernel if (name == "NK.out" and kernel is not None) else None, folder)
        manifest = "".join(
            "%s %s\r\n" % (label, md5(content(name)))
            for label, name in [("Kernel :", "NK.out"), ("EBOOT :", "EB.out"), ("SBOOT :", "SB.out"),
                                ("FirmLoader :", "FirmLoader.exe")])
        return self.write("md5cs.txt", manifest.encode(), folder)

    def json_run(self, args=()):
        result = run(["--json", "-C", self.dir] + list(args))
        report = json.loads(result.stdout.decode("utf-8"))  # the whole of stdout is one object, in UTF-8
        self.assertEqual(list(report), ["verifyMode", "iplPresent", "result", "message", "error", "caption1011",
                                        "fields", "enabled", "checked", "folder", "slots", "notes"])
        self.assertEqual(list(report["fields"]), EDIT_FIELDS)
        return result, report


class ExitStatusAndJson(ReleaseFolder):
    def test_matching_separate_release(self):
        self.separate_release()
        result, report = self.json_run()
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr, b"")
        self.assertEqual((report["verifyMode"], report["iplPresent"]), (0, 0))
        self.assertEqual((report["result"], report["message"], report["error"]), (0, "SUCCES!!!", None))
        self.assertEqual(report["caption1011"], "FIRMLOADER")
        for upper, lower, name in [("1000", "1004", "NK.out"), ("1001", "1005", "EB.out"),
                                   ("1002", "1006", "SB.out"), ("1003", "1007", "FirmLoader.exe")]:
            self.assertEqual(report["fields"][upper], md5(content(name)))
            self.assertEqual(report["fields"][lower], md5(content(name)))
        for empty in ["1015", "1016", "1027", "1028"]:
            self.assertEqual(report["fields"][empty], "")
        disabled = {"1021", "1027", "1028", "1015", "1016"}
        self.assertEqual(report["enabled"], {i: i not in disabled for i in EDIT_FIELDS + ["1020", "1021"]})
        self.assertEqual(report["checked"], {"1020": True, "1021": False})

    def test_failures_exit_with_their_result(self):
        cases = [
            ("kernel differs", lambda: self.separate_release(kernel=b"tampered"), 8,
             "FAIL !!! KERNEL's CHECKSUM IS DIFFERENCE"),
            ("no manifest", lambda: [self.write(n) for n in ["NK.out", "EB.out"]], 8,
             "FAIL !!! KERNEL's CHECKSUM IS DIFFERENCE"),
            ("empty folder", lambda: None, 2, "FAIL !!! KERNEL(NK) FILE IS NOT FOUND"),
            ("IPL expected and listed but missing", lambda: (self.separate_release(), self.write("ipl_readme.txt"),
                                                             self.append_manifest(b"IPL : " + b"0" * 32 + b"\r\n")),
             5, "FAIL !!! IPL FILE IS NOT FOUND"),
            ("IPL image differs", lambda: (self.separate_release(), self.write("IPL.out"),
                                           self.append_manifest(b"IPL : " + b"0" * 32 + b"\r\n")),
             11, "FAIL !!! IPL's CHECKSUM IS DIFFERENCE"),
            ("manifest is a folder", lambda: os.mkdir(os.path.join(self.dir, "md5cs.txt")), 1,
             "FAIL !!! CHECKSUM FILE IS NOT FOUND"),
        ]
        for what, build, status, message in cases:
            with self.subTest(what):
                self.tearDown()
                self.setUp()
                build()
                result, report = self.json_run()
                self.assertEqual(result.returncode, status)
                self.assertEqual((report["result"], report["message"], report["error"]), (status, message, None))
                human = run(["-C", self.dir])
                self.assertEqual(human.returncode, status)
                self.assertEqual(human.stdout.decode().splitlines()[-1], message)

    def append_manifest(self, data):
        with open(os.path.join(self.dir, "md5cs.txt"), "ab") as f:
            f.write(data)

    def test_merged_release_from_a_relative_folder(self):
        self.write("TZ480.PFU")
        self.write("DLFirmLoader.exe")
        self.write("md5cs.txt", b"MERGED : %s\r\nDLFirmLoader : %s\r\n" % (
            md5(content("TZ480.PFU")).encode(), md5(content("DLFirmLoader.exe")).encode()))
        parent, name = os.path.split(self.dir)
        result = run(["--json", "-C", name], cwd=parent)
        report = json.loads(result.stdout)
        self.assertEqual(result.returncode, 0)
        self.assertEqual((report["verifyMode"], report["result"]), (1, 0))
        self.assertEqual(report["caption1011"], "DLFIRMLOADER")
        self.assertEqual(report["fields"]["1027"], md5(content("TZ480.PFU")))
        enabled = {"1003", "1007", "1027", "1028", "1021"}
        self.assertEqual(report["enabled"], {i: i in enabled for i in EDIT_FIELDS + ["1020", "1021"]})
        self.assertEqual(report["checked"], {"1020": False, "1021": True})
        # The current directory is the default folder.
        self.assertEqual(run(["--json"], cwd=self.dir).stdout, result.stdout)

    def test_read_only_manifest_verifies_and_one_being_written_does_not(self):
        manifest = self.separate_release()
        os.chmod(manifest, 0o444)
        self.assertEqual(run(["-C", self.dir]).returncode, 0)
        os.chmod(manifest, 0o644)
        with open(manifest, "ab"):
            result, report = self.json_run()
        self.assertEqual((result.returncode, report["message"]), (1, "FAIL !!! CHECKSUM FILE IS NOT FOUND"))

    def test_texts_with_control_and_non_ascii_bytes_stay_valid_json(self):
        self.write("NK.out")
        text = b'caf\xe9 "q" \\ \x01\r\nno kernel label here\r\n'
        self.write("md5cs.txt", text)
        result, report = self.json_run()
        self.assertEqual(result.returncode, 8)
        # A missing label yields the text's first 32 bytes, read as Latin-1.
        self.assertEqual(report["fields"]["1004"], text[:32].decode("latin-1"))
        self.assertTrue(result.stdout.isascii())

    def test_folder_path_longer_than_260_characters(self):
        deep = os.path.join(self.dir, *[c * 60 for c in "abcde"])
        os.makedirs(deep)
        self.separate_release(folder=deep)
        self.assertGreater(len(deep), 260)
        self.assertEqual(run(["-C", deep]).returncode, 0)

    def test_folder_that_cannot_be_listed(self):
        os.chmod(self.dir, 0o755)
        locked = os.path.join(self.dir, "locked")
        os.mkdir(locked, 0o000)
        result = run(["-C", locked], preexec_fn=unprivileged)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout.decode().splitlines()[-2:],
                         ["The folder %s cannot be listed." % locked, "FAIL !!! CHECKSUM FILE IS NOT FOUND"])
        self.assertEqual(result.stderr.decode(),
                         "image-auditor: note: the folder cannot be listed: Permission denied\n")

    def test_dir_that_is_not_a_folder_fails_without_a_table(self):
        missing = os.path.join(self.dir, "missing")
        for args, error in [([missing], "No such file or directory"), ([self.write("notes.txt")], "Not a directory"),
                            (["--quiet", missing], "No such file or directory")]:
            with self.subTest(args=args):
                result = run(args)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr.decode(), "image-auditor: %s: %s\n" % (args[-1], error))


class AbandonedRun(ReleaseFolder):
    def check_abandoned(self, error):
        result, report = self.json_run()
        self.assertEqual(result.returncode, 20)
        self.assertEqual((report["result"], report["message"], report["error"]), (None, None, error))
        self.assertEqual(result.stderr.decode(), "image-auditor: %s\n" % error)
        human = run(["-C", self.dir])
        self.assertEqual(human.returncode, 20)
        self.assertEqual(human.stdout.decode().splitlines()[-1], "No result: the run was abandoned. " + error)
        self.assertNotIn("SUCCES", human.stdout.decode())

    def test_folder_named_like_an_image(self):
        self.separate_release()
        os.remove(os.path.join(self.dir, "NK.out"))
        os.mkdir(os.path.join(self.dir, "NK.out"))
        self.check_abandoned("Access to %s was denied." % os.path.join(self.dir, "NK.out"))

    def test_image_held_open_for_writing_by_another_process(self):
        self.separate_release()
        path = os.path.join(self.dir, "EB.out")
        writer = subprocess.Popen([sys.executable, "-c", "import sys; f = open(sys.argv[1], 'ab'); print(flush=True); "
                                   "sys.stdin.read()", path], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        try:
            writer.stdout.readline()  # the file is open
            self.check_abandoned("Sharing violation while accessing %s." % path)
        finally:
            writer.stdin.close()
            writer.wait()
        self.assertEqual(run(["-C", self.dir]).returncode, 0)


class CommandLine(unittest.TestCase):
    def test_usage_errors_exit_64_with_nothing_on_stdout(self):
        for args, message in [(["--bogus"], "unknown option '--bogus'"), (["-C"], "option '-C' requires an argument"),
                              (["-j", "0"], "invalid number of jobs '0' (1 to 1024)"),
                              (["--force"], "option '--force' goes with '--seal'")]:
            with self.subTest(args=args):
                result = run(args)
                self.assertEqual(result.returncode, 64)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr.decode(), "image-auditor: %s\nTry 'image-auditor --help' for more "
                                 "information.\n" % message)

    def test_help_and_version(self):
        result = run(["-h"])
        self.assertEqual(result.returncode, 0)
        self.assertTrue(result.stdout.startswith(b"Usage: image-auditor [OPTION]... [DIR]...\n"))
        version = run(["--version"])
        self.assertEqual(version.returncode, 0)
        self.assertRegex(version.stdout.decode(), r"^image-auditor [0-9]+\.[0-9]+\.[0-9]+\n$")


class ReleaseEngineer(ReleaseFolder):
    """What issue-free pipelines rely on: seal, notes, many folders, special files, output errors."""

    def test_seal_then_verify_and_refusals(self):
        for name in ["NK.out", "EB.out", "SB.out", "FirmLoader.exe"]:
            self.write(name)
        sealed = run(["--seal", "-C", self.dir])
        self.assertEqual(sealed.returncode, 0, sealed.stderr)
        with open(os.path.join(self.dir, "md5cs.txt"), "rb") as f:
            self.assertEqual(f.read(), b"".join(b"%s %s\r\n" % (label, md5(content(name)).encode()) for label, name in [
                (b"Kernel :", "NK.out"), (b"EBOOT :", "EB.out"), (b"SBOOT :", "SB.out"),
                (b"FirmLoader :", "FirmLoader.exe")]))
        self.assertEqual(run(["-C", self.dir]).returncode, 0)
        self.write("NK_prev.out")
        refused = run(["--seal", "--force", "-C", self.dir])
        self.assertEqual(refused.returncode, 65)
        self.assertEqual(refused.stdout, b"")
        self.assertIn(b"two files claim the kernel slot", refused.stderr)
        self.assertEqual(sorted(n for n in os.listdir(self.dir) if n.endswith("tmp")), [])

    def test_notes_name_the_cause_and_change_nothing(self):
        self.separate_release()
        self.write("NK2.out")
        self.write("release_notes.pfu")
        result = run(["-C", self.dir])
        self.assertEqual(result.returncode, 6)  # merged mode, as the dialog would choose
        self.assertIn(b"note: merged-image mode, set by the name release_notes.pfu\n", result.stderr)
        os.remove(os.path.join(self.dir, "release_notes.pfu"))
        result, report = self.json_run()
        kernel = report["slots"][0]
        self.assertEqual((kernel["slot"], kernel["label"]), ("kernel", "Kernel :"))
        self.assertIn(kernel["file"], ["NK.out", "NK2.out"])
        self.assertEqual(kernel["computed"], report["fields"]["1000"])
        self.assertEqual([s["slot"] for s in report["slots"]], ["kernel", "eboot", "sboot", "ipl", "updater"])
        self.assertEqual(report["slots"][3]["file"], None)
        self.assertTrue(any(n.startswith("kernel: %s was digested (listed last); passed over: " % kernel["file"])
                            for n in report["notes"]), report["notes"])

    def test_special_files_are_refused_without_waiting(self):
        self.separate_release()
        os.mkfifo(os.path.join(self.dir, "NK2.out"))
        result = run(["-C", self.dir])  # the run's timeout guards against waiting for a writer
        self.assertEqual(result.returncode, 20)
        os.remove(os.path.join(self.dir, "NK2.out"))
        os.symlink("/dev/zero", os.path.join(self.dir, "NK2.out"))
        self.assertEqual(run(["-C", self.dir]).returncode, 20)
        os.remove(os.path.join(self.dir, "NK2.out"))
        os.symlink("/dev/zero", os.path.join(self.dir, "md5cs_zero.txt"))
        result, report = self.json_run()
        self.assertEqual((result.returncode, report["result"]), (1, 1))
        self.assertIn("the manifest md5cs_zero.txt cannot be loaded: not a regular file", report["notes"])

    def test_report_that_cannot_be_written_exits_74(self):
        self.separate_release()
        with open("/dev/full", "wb") as full:
            result = subprocess.run([AUDITOR, "-C", self.dir], stdout=full, stderr=subprocess.PIPE, timeout=60)
        self.assertEqual(result.returncode, 74)
        self.assertEqual(result.stderr, b"image-auditor: cannot write the report: No space left on device\n")
        closed = subprocess.run(["sh", "-c", '"$0" -C "$1" >&-', AUDITOR, self.dir], stderr=subprocess.PIPE,
                                timeout=60)
        self.assertEqual(closed.returncode, 74)
        self.assertEqual(run(["--quiet", "-C", self.dir]).returncode, 0)

    def test_names_keep_valid_utf8_and_escape_control_bytes(self):
        self.separate_release()
        odd = os.path.join(self.dir.encode(), b"NK_\xe9\x1b[2J.out")  # a Latin-1 byte and an escape character
        os.rename(os.path.join(self.dir, "NK.out"), odd)
        result, report = self.json_run()
        self.assertEqual(report["slots"][0]["file"], "NK_\u00e9\u001b[2J.out")
        self.assertIn(b'"file":"NK_\\u00e9\\u001b[2J.out"', result.stdout)
        human = run(["-C", self.dir])
        self.assertNotIn(b"\x1b", human.stdout + human.stderr)
        self.assertIn(b"  FILE :     NK_\xe9\\x1b[2J.out\n", human.stdout)
        os.rename(odd, os.path.join(self.dir, "NK_\u00e9t\u00e9.out"))
        result, report = self.json_run()
        self.assertIn('"file":"NK_\u00e9t\u00e9.out"'.encode(), result.stdout)  # valid UTF-8 unchanged

    def test_many_folders_recursive_json_lines(self):
        for sub in ["b", "a", "a/deeper"]:
            folder = os.path.join(self.dir, sub)
            os.makedirs(folder, exist_ok=True)
            self.separate_release(folder=folder)
        os.makedirs(os.path.join(self.dir, "empty"))
        outputs = []
        for jobs in ["1", "8"]:
            result = run(["--json", "-r", "-j", jobs, self.dir])
            self.assertEqual(result.returncode, 0)
            outputs.append(result.stdout)
        self.assertEqual(outputs[0], outputs[1])
        folders = [json.loads(line)["folder"] for line in outputs[0].splitlines()]
        self.assertEqual(folders, [os.path.join(self.dir, p) for p in ["a", "a/deeper", "b"]])


class SealingAndOutput(ReleaseFolder):
    """Manifests hold nothing but their lines; seals do not race; a signal leaves no temporary file."""

    def folders(self, count):
        paths = []
        for i in range(count):
            folder = os.path.join(self.dir, "rel%d" % i)
            os.mkdir(folder)
            release_files(folder)
            paths.append(folder)
        return paths

    def manifest_lines(self, folder):
        with open(os.path.join(folder, "md5cs.txt"), "rb") as f:
            return f.read().split(b"\r\n")[:-1]

    def test_closed_standard_streams_never_end_up_in_a_manifest(self):
        # Enough folders that reports and notes are written while other manifests are being written.
        for redirect, status in [("2>&-", 0), (">&-", 74), (">&- 2>&-", 74)]:
            for attempt in range(3):
                with self.subTest(redirect=redirect, attempt=attempt):
                    self.tearDown()
                    self.setUp()
                    folders = self.folders(60)
                    result = subprocess.run(["sh", "-c", '"$0" --seal -j 8 "$@" ' + redirect, AUDITOR] + folders,
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
                    self.assertEqual(result.returncode, status)
                    for folder in folders:
                        lines = self.manifest_lines(folder)
                        self.assertEqual([line.split(b" : ")[0] for line in lines],
                                         [b"Kernel", b"EBOOT", b"SBOOT", b"FirmLoader"], folder)

    def test_two_seals_of_one_folder_give_one_manifest_and_one_refusal(self):
        for attempt in range(30):
            folder = os.path.join(self.dir, "rel%d" % attempt)
            os.mkdir(folder)
            release_files(folder)
            seals = [subprocess.Popen([AUDITOR, "--seal", "--quiet", "--name", name, folder], stderr=subprocess.PIPE)
                     for name in ["md5cs_a.txt", "md5cs_b.txt"]]
            statuses = sorted(seal.wait(timeout=60) for seal in seals)
            for seal in seals:
                seal.stderr.close()
            self.assertEqual(statuses, [0, 65], "attempt %d" % attempt)
            self.assertEqual(len([n for n in os.listdir(folder) if n.startswith("md5cs")]), 1, "attempt %d" % attempt)

    def test_sigint_or_sigterm_during_a_seal_leaves_no_temporary_file(self):
        folder = self.folders(1)[0]
        started = time.monotonic()
        for _ in range(5):
            run(["--seal", "--force", "--quiet", folder])
        duration = (time.monotonic() - started) / 5
        random.seed(17)
        for attempt in range(100):
            seal = subprocess.Popen([AUDITOR, "--seal", "--force", "--quiet", folder])
            time.sleep(random.uniform(0, duration * 1.2))
            seal.send_signal(signal.SIGINT if attempt % 2 else signal.SIGTERM)
            seal.wait(timeout=60)
            self.assertEqual([n for n in os.listdir(folder) if n.endswith(".tmp")], [], "attempt %d" % attempt)


class Recursive(unittest.TestCase):
    """-r finds every release folder at any depth and names every folder it cannot enter."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tz480-cli-")
        os.chmod(self.dir, 0o755)

    def tearDown(self):
        subprocess.run(["chmod", "-R", "u+rwx", self.dir])
        subprocess.run(["rm", "-rf", self.dir])  # Python's own removal recurses too deep for these trees

    def release(self, folder, kernel=None):
        os.makedirs(folder)
        manifest = release_files(folder, kernel)
        with open(os.path.join(folder, "md5cs.txt"), "wb") as f:
            f.write(manifest.encode())

    def test_a_folder_it_cannot_enter_is_named_and_fails_the_run(self):
        self.release(os.path.join(self.dir, "a"))
        self.release(os.path.join(self.dir, "locked", "inner"))
        self.release(os.path.join(self.dir, "unsearchable"))
        os.chmod(os.path.join(self.dir, "locked"), 0o000)
        os.chmod(os.path.join(self.dir, "unsearchable"), 0o644)
        result = run(["-r", "--quiet", self.dir], preexec_fn=unprivileged)
        self.assertEqual(result.returncode, 1)
        errors = result.stderr.decode().splitlines()
        for name in ["locked", "unsearchable"]:
            self.assertIn("image-auditor: %s: cannot search the folder: Permission denied" %
                          os.path.join(self.dir, name), errors)
        self.assertTrue(errors[-1].startswith("image-auditor: 1 verified, 2 failed: "), errors[-1])
        # A folder that failed first gives its status.
        self.release(os.path.join(self.dir, "0_tampered"), kernel=b"tampered")
        self.assertEqual(run(["-r", "--quiet", self.dir], preexec_fn=unprivileged).returncode, 8)

    def test_any_depth_and_path_length_with_few_descriptors(self):
        # A tampered release 1100 levels down and another 2200 levels down, its path longer than 4096 bytes.
        fd = os.open(self.dir, os.O_RDONLY)
        try:
            for level in range(1, 2201):
                os.mkdir("d", dir_fd=fd)
                inner = os.open("d", os.O_RDONLY, dir_fd=fd)
                os.close(fd)
                fd = inner
                if level in (1100, 2200):
                    os.fchdir(fd)
                    manifest = release_files(".", kernel=b"tampered")
                    with open("md5cs.txt", "wb") as f:
                        f.write(manifest.encode())
        finally:
            os.close(fd)
            os.chdir("/")

        def few_descriptors():
            resource.setrlimit(resource.RLIMIT_NOFILE, (64, 64))

        result = run(["-r", "--json", self.dir], preexec_fn=few_descriptors)
        self.assertEqual(result.returncode, 8, result.stderr[-300:])
        folders = [json.loads(line)["folder"] for line in result.stdout.splitlines()]
        self.assertEqual([len(f) for f in folders], [len(self.dir) + 2 * 1100, len(self.dir) + 2 * 2200])
        self.assertGreater(len(folders[1]), 4096)
        self.assertEqual([json.loads(line)["result"] for line in result.stdout.splitlines()], [8, 8])


class Progress(ReleaseFolder):
    def stderr_on_terminal(self, args):
        """Runs the auditor with stderr on a pseudo-terminal; returns what it wrote there."""
        master, slave = pty.openpty()
        process = subprocess.Popen([AUDITOR] + args, stdout=subprocess.PIPE, stderr=slave)
        os.close(slave)
        seen = b""
        while True:
            ready, _, _ = select.select([master], [], [], 30)
            if not ready:
                break
            try:
                data = os.read(master, 4096)
            except OSError:  # the terminal closed with the process
                break
            if not data:
                break
            seen += data
        process.stdout.read()
        process.stdout.close()
        process.wait()
        os.close(master)
        return process.returncode, seen

    def test_progress_line_only_on_a_terminal(self):
        self.separate_release(kernel=b"k" * (3 * 1024 * 1024))
        status, seen = self.stderr_on_terminal(["-C", self.dir, "--json"])
        self.assertEqual(status, 8)
        self.assertIn(b"NK.out: 0 of 3145728 bytes", seen)
        self.assertIn(b"NK.out: 3145728 of 3145728 bytes", seen)
        self.assertTrue(seen.endswith(b"\r\x1b[K"), seen[-40:])
        status, seen = self.stderr_on_terminal(["-C", self.dir, "--no-progress"])
        self.assertEqual((status, seen), (8, b""))
        self.assertEqual(run(["-C", self.dir]).stderr, b"")

    def test_progress_over_several_folders_counts_the_folders_checked(self):
        for name in ["a", "b"]:
            os.mkdir(os.path.join(self.dir, name))
            self.separate_release(folder=os.path.join(self.dir, name), kernel=b"tampered" if name == "b" else None)
        status, seen = self.stderr_on_terminal(["-j", "2", os.path.join(self.dir, "a"), os.path.join(self.dir, "b")])
        self.assertEqual(status, 8)
        self.assertIn(b"2 of 2 folders checked", seen)
        self.assertNotIn(b"verified\r", seen)

    def test_control_bytes_of_a_name_never_reach_the_terminal(self):
        self.separate_release()
        os.rename(os.path.join(self.dir, "NK.out"), os.path.join(self.dir.encode(), b"NK\x1b]0;owned\x07.out"))
        status, seen = self.stderr_on_terminal(["-C", self.dir])
        self.assertEqual(status, 0)
        self.assertIn(b"NK\\x1b]0;owned\\x07.out: 0 of ", seen)
        self.assertNotIn(b"\x1b]", seen)
        self.assertNotIn(b"\x07", seen)


OPENSSL = shutil.which("openssl")


def openssl(*args, cwd=None):
    subprocess.run([OPENSSL] + list(args), cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                   timeout=120)


@unittest.skipUnless(OPENSSL, "the openssl command is not installed")
class Signatures(ReleaseFolder):
    """SHA256SUMS and SHA256SUMS.sig, made by the auditor or by sha256sum and openssl, checked both ways."""

    @classmethod
    def setUpClass(cls):
        # Keys are made here, for this run only: none is ever committed.
        cls.keys = tempfile.mkdtemp(prefix="tz480-keys-")
        for name, bits in [("release", 2048), ("other", 2048), ("short", 1024)]:
            openssl("genrsa", "-out", cls.key(name), str(bits))
            openssl("rsa", "-in", cls.key(name), "-pubout", "-out", cls.key(name + ".pub"))
        openssl("genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", cls.key("ec"))
        openssl("pkey", "-in", cls.key("ec"), "-pubout", "-out", cls.key("ec.pub"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.keys)

    @classmethod
    def key(cls, name):
        return os.path.join(cls.keys, name + ".pem")

    def fingerprint(self, name):
        der = subprocess.run([OPENSSL, "pkey", "-pubin", "-in", self.key(name), "-outform", "DER"],
                             stdout=subprocess.PIPE, check=True).stdout
        return hashlib.sha256(der).hexdigest()

    def signed_by_tools(self, key="release", binary=False):
        """A release whose SHA256SUMS sha256sum wrote and whose signature openssl made."""
        self.separate_release()
        names = ["NK.out", "EB.out", "SB.out", "FirmLoader.exe"]
        with open(os.path.join(self.dir, "SHA256SUMS"), "wb") as f:
            subprocess.run(["sha256sum"] + (["-b"] if binary else []) + names, cwd=self.dir, stdout=f, check=True)
        openssl("dgst", "-sha256", "-sign", self.key(key), "-out", "SHA256SUMS.sig", "SHA256SUMS", cwd=self.dir)

    def trusted_run(self, keys=("release",), args=()):
        trust = [a for k in keys for a in ("--trust", self.key(k + ".pub"))]
        result = run(["--json"] + trust + list(args) + ["-C", self.dir])
        return result, json.loads(result.stdout)

    def test_seal_and_sign_pass_sha256sum_and_openssl_and_the_auditor(self):
        for name in ["NK.out", "EB.out", "SB.out", "FirmLoader.exe"]:
            self.write(name)
        sealed = run(["--seal", "--sign", self.key("release"), "-C", self.dir])
        self.assertEqual(sealed.returncode, 0, sealed.stderr)
        self.assertIn(b"signed by the key " + self.fingerprint("release.pub").encode(), sealed.stderr)
        with open(os.path.join(self.dir, "SHA256SUMS"), "rb") as f:
            self.assertEqual(f.read(), b"".join(b"%s  %s\n" % (hashlib.sha256(content(n)).hexdigest().encode(),
                                                                 n.encode())
                                                for n in ["NK.out", "EB.out", "SB.out", "FirmLoader.exe"]))
        checked = subprocess.run(["sha256sum", "-c", "SHA256SUMS"], cwd=self.dir, stdout=subprocess.PIPE)
        self.assertEqual(checked.returncode, 0, checked.stdout)
        verified = subprocess.run([OPENSSL, "dgst", "-sha256", "-verify", self.key("release.pub"), "-signature",
                                   "SHA256SUMS.sig", "SHA256SUMS"], cwd=self.dir, stdout=subprocess.PIPE)
        self.assertEqual((verified.returncode, verified.stdout), (0, b"Verified OK\n"))
        result, report = self.trusted_run()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(report["signature"], {"status": "valid", "key": self.fingerprint("release.pub")})
        self.assertEqual([s["sha256"] for s in report["slots"]], ["matches", "matches", "matches", None, "matches"])
        # Without --trust the signature is not checked, and the folder verifies.
        result, report = self.json_run_with_list()
        self.assertEqual((result.returncode, report["signature"]), (0, {"status": "not checked", "key": None}))

    def json_run_with_list(self, args=()):
        result = run(["--json", "-C", self.dir] + list(args))
        return result, json.loads(result.stdout)

    def test_a_list_made_by_sha256sum_and_signed_by_openssl_is_trusted(self):
        for binary in [False, True]:
            with self.subTest(binary=binary):
                self.tearDown()
                self.setUp()
                self.signed_by_tools(binary=binary)
                result, report = self.trusted_run(keys=("other", "release"))
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(report["signature"]["key"], self.fingerprint("release.pub"))

    def test_many_folders_at_once_share_the_keys(self):
        base = self.dir
        for i in range(6):
            self.dir = os.path.join(base, "rel%d" % i)
            os.mkdir(self.dir)
            self.signed_by_tools()
        self.dir = base
        for jobs in ["1", "6"]:
            result = run(["-r", "-j", jobs, "--quiet", "--trust", self.key("other.pub"), "--trust",
                          self.key("release.pub"), base])
            self.assertEqual((result.returncode, result.stderr), (0, b""), jobs)

    def test_a_changed_image_with_a_rewritten_manifest_is_caught(self):
        self.signed_by_tools()
        self.separate_release(kernel=b"tampered")
        with open(os.path.join(self.dir, "md5cs.txt"), "wb") as f:
            f.write(release_files(self.dir, kernel=b"tampered").replace(
                md5(content("NK.out")), md5(b"tampered")).encode())
        reason = "NK.out: its SHA-256 differs from the one SHA256SUMS lists"
        result, report = self.trusted_run()
        self.assertEqual(result.returncode, 22)
        self.assertEqual((report["result"], report["message"]), (0, "SUCCES!!!"))  # the MD5s agree
        self.assertEqual(report["slots"][0]["sha256"], "differs")
        self.assertEqual(report["signature"]["status"], "valid")
        self.assertIn(reason, report["notes"])
        self.assertEqual(result.stderr.decode(), "image-auditor: not trusted: %s\n" % reason)
        # The list alone, without a key, catches it too.
        alone = run(["-C", self.dir])
        self.assertEqual(alone.returncode, 21)
        self.assertEqual(alone.stdout.decode().splitlines()[-1], "SUCCES!!!")
        self.assertIn("image-auditor: %s\n" % reason, alone.stderr.decode())
        self.assertEqual(run(["--quiet", "-C", self.dir]).stderr.decode(), "image-auditor: %s\n" % reason)

    def test_every_way_short_of_a_trusted_signature_over_a_full_list_exits_22(self):
        def truncate():
            with open(os.path.join(self.dir, "SHA256SUMS.sig"), "r+b") as f:
                f.truncate(255)

        def fifo():
            os.remove(os.path.join(self.dir, "SHA256SUMS.sig"))
            os.mkfifo(os.path.join(self.dir, "SHA256SUMS.sig"))

        def device():
            os.remove(os.path.join(self.dir, "SHA256SUMS.sig"))
            os.symlink("/dev/zero", os.path.join(self.dir, "SHA256SUMS.sig"))

        def unlisted():
            with open(os.path.join(self.dir, "SHA256SUMS"), "rb") as f:
                lines = [line for line in f.read().splitlines(True) if not line.endswith(b"  NK.out\n")]
            with open(os.path.join(self.dir, "SHA256SUMS"), "wb") as f:
                f.write(b"".join(lines))
            openssl("dgst", "-sha256", "-sign", self.key("release"), "-out", "SHA256SUMS.sig", "SHA256SUMS",
                    cwd=self.dir)

        def edited():
            with open(os.path.join(self.dir, "SHA256SUMS"), "ab") as f:
                f.write(b"# changed after signing\n")

        cases = [
            ("signed by another key", lambda: self.signed_by_tools(key="other"), "invalid",
             "SHA256SUMS.sig: the signature was not made by a trusted key over these bytes"),
            ("list changed after signing", lambda: (self.signed_by_tools(), edited()), "invalid",
             "SHA256SUMS.sig: the signature was not made by a trusted key over these bytes"),
            ("truncated signature", lambda: (self.signed_by_tools(), truncate()), "invalid",
             "SHA256SUMS.sig: the signature is 255 bytes long, which no trusted key's signature is (cut short, or "
             "made by another key)"),
            ("signature is a named pipe", lambda: (self.signed_by_tools(), fifo()), "invalid",
             "SHA256SUMS.sig cannot be read: not a regular file"),
            ("signature is a device", lambda: (self.signed_by_tools(), device()), "invalid",
             "SHA256SUMS.sig cannot be read: not a regular file"),
            ("no signature", lambda: (self.signed_by_tools(), os.remove(os.path.join(self.dir, "SHA256SUMS.sig"))),
             "missing", "the folder has no SHA256SUMS.sig"),
            ("a file not listed", lambda: (self.signed_by_tools(), unlisted()), "valid",
             "NK.out is not listed in SHA256SUMS"),
            ("no list", lambda: self.separate_release(), "missing", "the folder has no SHA256SUMS"),
        ]
        for what, build, status, reason in cases:
            with self.subTest(what):
                self.tearDown()
                self.setUp()
                build()
                result, report = self.trusted_run()
                self.assertEqual(result.returncode, 22, result.stderr)
                self.assertEqual(report["result"], 0)
                self.assertEqual(report["signature"]["status"], status)
                self.assertIn(reason, report["notes"])
                self.assertIn("image-auditor: not trusted: %s\n" % reason, result.stderr.decode())

    def test_keys_that_cannot_be_used_are_refused_with_their_reason(self):
        self.separate_release()
        for args, reason in [(["--trust", self.key("short.pub")], "not a key to trust: "),
                             (["--trust", self.key("ec.pub")], "not a key to trust: "),
                             (["--trust", self.key("release")], "not a key to trust: "),
                             (["--seal", "--sign", self.key("release.pub")], "not a key to sign with: "),
                             (["--trust", "/dev/zero"], "cannot read the key: not a regular file")]:
            with self.subTest(args=args):
                result = run(args + ["-C", self.dir])
                self.assertEqual(result.returncode, 65)
                self.assertEqual(result.stdout, b"")
                self.assertTrue(result.stderr.decode().startswith("image-auditor: %s: %s" % (args[-1], reason)),
                                result.stderr)


if __name__ == "__main__":
    AUDITOR = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=1)
