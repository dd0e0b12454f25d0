# An SMTP server on loopback that demands a login; prints its port, then one line per login try
# ("login USER ok" or "login USER refused") and per mail ("mail FROM TO"). Ends after 60 s.
import socket
import sys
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
controller = Controller(Handler(), hostname="127.0.0.1", port=port, authenticator=authenticator,
                        auth_required=True, auth_require_tls=False)
controller.start()
print(port, flush=True)
time.sleep(60)
controller.stop()
