"""The demo front end's server for `scripts/run.sh --demo`.

Serves a folder on 127.0.0.1 at the given port and answers
/.casement-demo-token with the token it was started with, so that the run
command can tell the server it started from another process that already
holds the port.

    python3 scripts/demo_server.py PORT FOLDER TOKEN
"""

import functools
import http.server
import sys

TOKEN_PATH = "/.casement-demo-token"


class DemoHandler(http.server.SimpleHTTPRequestHandler):
    token = b""

    def do_GET(self):
        if self.path != TOKEN_PATH:
            return super().do_GET()
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(self.token)))
        self.end_headers()
        self.wfile.write(self.token)


def main():
    port, folder, token = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    DemoHandler.token = token.encode()
    handler = functools.partial(DemoHandler, directory=folder)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        server.serve_forever()


if __name__ == "__main__":
    main()
