# An SMTP server on loopback that demands a login; prints its port, then one line per login try
# ("login USER ok" or "login USER refused") and per mail ("mail FROM TO"). Ends after 60 s.
# With a third argument "starttls" it offers STARTTLS with a self-signed certificate.
import os
import socket
import ssl
import subprocess
import sys
import tempfile
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult

USER, PASSWORD = sys.argv[1], sys.argv[2]


def authenticator(server, session, envelope, mechanism, auth_data):
    user = auth_data.login.decode()
    ok = user == USER and auth_data.password.decode() == PASSWORD
    print("login %s %s" % (user, "ok" if ok else "refused"), flush=True)
    return AuthResult(success=ok, handled=False)


class Handler:
    async def handle_DATA(self, server, session, envelope):
        print("mail %s %s" % (envelope.mail_from, ",".join(envelope.rcpt_tos)), flush=True)
        return "250 OK"


probe = socket.socket()
probe.bind(("127.0.0.1", 0))
port = probe.getsockname()[1]
probe.close()
tls = {}
if len(sys.argv) > 3 and sys.argv[3] == "starttls":
    folder = tempfile.mkdtemp()
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                    "/CN=127.0.0.1", "-keyout", key, "-out", cert], check=True, capture_output=True)
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)
    tls = {"tls_context": context, "require_starttls": False}
controller = Controller(Handler(), hostname="127.0.0.1", port=port, authenticator=authenticator,
                        auth_required=True, auth_require_tls=False, **tls)
controller.start()
print(port, flush=True)
time.sleep(60)
controller.stop()
