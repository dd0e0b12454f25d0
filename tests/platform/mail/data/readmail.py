# Prints the decoded parts of one mail file, so the tests check the mail as a mail program reads it.
import json
import sys
from email import policy
from email.parser import BytesParser

with open(sys.argv[1], "rb") as f:
    msg = BytesParser(policy=policy.default).parse(f)
body = msg.get_body(preferencelist=("html", "plain"))
print(json.dumps({
    "subject": str(msg["subject"]),
    "from": str(msg["from"]),
    "to": str(msg["to"]),
    "content_type": body.get_content_type(),
    "charset": body.get_content_charset(),
    "body": body.get_content(),
}))
