#!/usr/bin/env python3
"""A serial device that refuses this user for want of permission: after the
port's own notice, zqt names the group that owns the device and how to join
it, once a run, on standard error only.

The device is a real pseudo-terminal whose owner, group and mode are set
here; zqt runs as the user nobody, since root passes every permission check.

Usage: port_permission_test.py ZQT-BINARY
"""
import grp
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

BINARY = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
NOBODY = 65534
SCRIPT = b'XM,"AT"\r\nXM,"AT"\r\nE\r\n'


def as_nobody():
    os.setgroups([])
    os.setgid(NOBODY)
    os.setuid(NOBODY)


@unittest.skipUnless(os.geteuid() == 0, "needs root to hand a device to another user")
class PortPermission(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zqt-permission-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        os.chmod(self.dir, 0o755)
        with open(os.path.join(self.dir, "T.ZQT"), "wb") as f:
            f.write(SCRIPT)
        # The checkout may lie in a directory only root can enter (a private
        # temporary directory): nobody runs a copy of the binary from here.
        self.binary = os.path.join(self.dir, "zqt")
        shutil.copy(BINARY, self.binary)
        os.chmod(self.binary, 0o755)
        self.master, self.slave = os.openpty()
        self.addCleanup(os.close, self.master)
        self.addCleanup(os.close, self.slave)
        self.device = os.ttyname(self.slave)

    def run_zqt(self, group, mode):
        os.chown(self.device, 0, group)
        os.chmod(self.device, mode)
        return subprocess.run([self.binary, "--port", "COM2=" + self.device, "T.ZQT"], cwd=self.dir,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=30,
                              preexec_fn=as_nobody)

    def test_names_the_group_and_how_to_join_it_once(self):
        dialout = grp.getgrnam("dialout").gr_gid
        cases = [
            (dialout, 0o660, "the device belongs to the group dialout, which this user is not in: "
                             "sudo usermod -aG dialout $USER, then log in again"),
            (dialout, 0o600, "its mode 0600 lets only its owner root open it"),
        ]
        for group, mode, advice in cases:
            with self.subTest(mode=oct(mode)):
                proc = self.run_zqt(group, mode)
                err = proc.stderr.decode()
                prefix = "zqt: COM2 (%s): " % self.device
                self.assertIn(prefix + "cannot open: Permission denied\n" + prefix + advice, err)
                self.assertEqual(err.count(advice), 1, err)
                self.assertNotIn(advice, proc.stdout.decode())
                self.assertEqual(proc.returncode, 4, err)

    def test_says_nothing_more_when_the_group_is_not_the_cause(self):
        # nobody's own group may use the device: the open works and no advice
        # is given.
        proc = self.run_zqt(NOBODY, 0o660)
        self.assertNotIn("group", proc.stderr.decode())
        self.assertEqual(proc.returncode, 0, proc.stderr.decode())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
