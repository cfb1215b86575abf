"""Signs a release with a throwaway self-signed certificate, as the release
manager signs one with the real certificate: with VELMARO_SIGN_CERT and
VELMARO_SIGN_KEY set, the package step must give a setup program and a ZIP
whose every program and library carries a valid Authenticode signature. The
signing step on its own: without a certificate it says so and leaves the file
as it was; with only half of one it refuses.

check_signing.py CPACK BUILD_DIR SIGN_SCRIPT SETUP_NAME ZIP_NAME"""

import os
import shutil
import subprocess
import sys
import tempfile
import zipfile


def verify(path, certificate):
    """None when osslsigncode finds a valid signature by certificate, else why not."""
    run = subprocess.run(["osslsigncode", "verify", "-CAfile", certificate, "-in", path],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if run.returncode == 0 and "Signature verification: ok" in run.stdout:
        return None
    return run.stdout.strip().splitlines()[-1] if run.stdout.strip() else f"exit code {run.returncode}"


def main():
    cpack, build, sign, setup_name, zip_name = sys.argv[1:6]
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        certificate, key = os.path.join(scratch, "cert.pem"), os.path.join(scratch, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                        "-subj", "/CN=Velmaro FM throwaway test certificate",
                        "-addext", "extendedKeyUsage=codeSigning",
                        "-keyout", key, "-out", certificate],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        output = os.path.join(scratch, "package")
        environment = dict(os.environ, VELMARO_SIGN_CERT=certificate, VELMARO_SIGN_KEY=key)
        step = subprocess.run([cpack, "-G", "ZIP", "-B", output], cwd=build, env=environment,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if step.returncode != 0:
            print(step.stdout)
            return f"the package step failed with exit code {step.returncode}"

        setup = os.path.join(output, setup_name)
        failed = verify(setup, certificate)
        if failed:
            problems.append(f"{setup_name}: {failed}")

        unpacked = os.path.join(scratch, "unpacked")
        with zipfile.ZipFile(os.path.join(output, zip_name)) as package:
            package.extractall(unpacked)
        binaries = [name for name in package.namelist() if name.lower().endswith((".exe", ".dll"))]
        if not binaries:
            problems.append(f"{zip_name} holds no programs or libraries")
        for name in binaries:
            failed = verify(os.path.join(unpacked, name), certificate)
            if failed:
                problems.append(f"{zip_name}: {name}: {failed}")

        # A changed byte must break the signature, or the checks above prove nothing.
        tampered = os.path.join(scratch, "tampered.exe")
        shutil.copy(setup, tampered)
        with open(tampered, "r+b") as image:
            image.seek(0x200)
            byte = image.read(1)
            image.seek(0x200)
            image.write(bytes([byte[0] ^ 0xFF]))
        if verify(tampered, certificate) is None:
            problems.append("a changed setup program still verified")

        # The step alone: no certificate, half a certificate.
        sample = os.path.join(scratch, "sample.dll")
        unsigned = os.path.join(build, "bin", os.path.basename(binaries[0]))
        shutil.copy(unsigned, sample)
        bare = {name: value for name, value in os.environ.items() if not name.startswith("VELMARO_SIGN_")}
        run = subprocess.run([sign, sample], env=bare, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if run.returncode != 0 or "left unsigned" not in run.stdout:
            problems.append(f"without a certificate the signing step said {run.stdout.strip()!r} "
                            f"(exit code {run.returncode})")
        if open(sample, "rb").read() != open(unsigned, "rb").read():
            problems.append("without a certificate the signing step changed the file")
        run = subprocess.run([sign, sample], env=dict(bare, VELMARO_SIGN_CERT=certificate),
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if run.returncode == 0:
            problems.append("with a certificate but no key the signing step did not refuse")

    for problem in problems:
        print(problem)
    print(f"signing: {len(binaries)} binaries and the setup program, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
