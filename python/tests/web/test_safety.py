"""What the server answers and what it refuses, without a browser: requests addressed to
another name or sent from another site, uploads too large or naming files outside its own
folders, task folders it did not list, and errors as messages."""

import http.client
import io
import json

import pytest


def request(server, method, path, headers=None, body=None):
    connection = http.client.HTTPConnection("127.0.0.1", server.port, timeout=30)
    connection.request(method, path, body=body, headers=headers or {})
    response = connection.getresponse()
    data = response.read()
    connection.close()
    return response.status, data


@pytest.mark.parametrize("headers, method, refused", [
    ({}, "GET", False),
    ({"Host": "localhost:{port}"}, "GET", False),
    ({"Host": "attacker.example:{port}"}, "GET", True),     # a name rebound to this machine
    ({"Host": "127.0.0.1:1"}, "GET", True),
    ({"Origin": "http://attacker.example"}, "POST", True),  # a page of another site
    ({"Origin": "http://127.0.0.1:{port}"}, "POST", False),
    ({"Sec-Fetch-Site": "cross-site"}, "POST", True),
])
def test_requests_not_addressed_to_the_server_are_refused(server, headers, method, refused):
    headers = {k: v.format(port=server.port) for k, v in headers.items()}
    body = json.dumps({}) if method == "POST" else None
    headers.setdefault("Content-Type", "application/json")
    status, data = request(server, method, "/api/check" if method == "POST" else "/", headers, body)
    assert (status == 403) == refused, data
    if refused:
        assert json.loads(data)["error"].startswith("refused")


def multipart(files):
    boundary = "batchrect-test-boundary"
    out = io.BytesIO()
    for field, (filename, content) in files.items():
        out.write(f"--{boundary}\r\nContent-Disposition: form-data; name=\"{field}\"; "
                  f"filename=\"{filename}\"\r\n\r\n".encode())
        out.write(content + b"\r\n")
    out.write(f"--{boundary}--\r\n".encode())
    return {"Content-Type": f"multipart/form-data; boundary={boundary}"}, out.getvalue()


def test_uploads(server):
    runs = server.settings.runs
    before = {p for p in runs.parent.iterdir()}
    task = (b"5 12.0 1 0 T\n600.0 60 T\n50.0 45.0 F\n../../charge.txt out.txt rep.txt c.bmp\n"
            + b"1.0 10\n" * 10)
    headers, body = multipart({"task": ("t.txt", task), "charge": ("/etc/passwd", b"5000\n")})
    status, data = request(server, "POST", "/api/upload", headers, body)
    assert status == 400 and "not a plain file name" in json.loads(data)["errors"]["upload"]
    assert {p for p in runs.parent.iterdir()} == before  # nothing beside the run folder
    good = task.replace(b"../../charge.txt", b"conc1.txt")
    charge = b"5000.0\n2.0 3.0 40.0 2.0 3.0 2.0 2.0 42.0 2.0 2.0\n"
    headers, body = multipart({"task": ("task06.txt", good), "charge": ("any.txt", charge)})
    status, data = request(server, "POST", "/api/upload", headers, body)
    plan = json.loads(data)["plan"]
    assert status == 200 and plan["charge"]["percentages"][2] == 40.0 and plan["stages"] == 5
    headers, body = multipart({"task": ("task06.txt", b"5 " * 200_000)})
    status, data = request(server, "POST", "/api/upload", headers, body)
    assert status == 413 and "error" in json.loads(data)


@pytest.mark.parametrize("path, status", [
    ("/api/tasks/default", 200),
    ("/api/tasks/..%2F..%2Fetc", 404),
    ("/api/jobs/0123456789ab", 404),
    ("/jobs/..%2F..%2Fetc/table.csv", 404),
    ("/no/such/page", 404),
])
def test_only_what_the_server_listed_is_opened(server, path, status):
    got, data = request(server, "GET", path)
    assert got == status
    if status != 200:
        message = json.loads(data)["error"]
        assert message and "Traceback" not in message
