// SPDX-License-Identifier: Apache-2.0
// What comes to the socket of a running zorbd and is no usual request.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "json_matchers.h"
#include "temporary_folder.h"
#include "zorbd_process.h"

namespace {

using host_test::ask;
using host_test::call;
using host_test::get;
using host_test::HttpConnection;
using host_test::Options;
using host_test::post;
using host_test::ZorbdProcess;
using testing::AllOf;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

constexpr const char* json = "Content-Type: application/json\r\n";

std::size_t count(const std::string& text, const std::string& part)
{
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

TEST(ends, after_a_request_are_answered_and_then_the_connection_ends)
{
    const ZorbdProcess zorbd({"--max-connections-per-address", "2"});

    for (int i = 0; i < 20; ++i) {
        HttpConnection connection(zorbd.port());
        connection.send(post(call("seven")));
        connection.end_sending();

        EXPECT_EQ(connection.receive().status, 200);
        connection.wait_closed();
    }
}

TEST(ends, within_a_request_give_the_place_back)
{
    const ZorbdProcess zorbd({"--max-connections-per-address", "2"});
    const std::string whole = post(call("seven"));

    for (std::size_t size = 0; size < whole.size(); size += 9) {
        HttpConnection connection(zorbd.port());
        connection.send(whole.substr(0, size));
        connection.end_sending();

        connection.wait_closed();
    }
    EXPECT_EQ(ask(zorbd.port(), whole).status, 200);
}

TEST(ends, while_a_slow_call_runs_do_not_take_its_answer_away)
{
    const ZorbdProcess zorbd;
    HttpConnection connection(zorbd.port());
    connection.send(post(call("linger", R"({"ms":50})")));
    connection.end_sending();

    EXPECT_EQ(connection.receive().status, 200);
    connection.wait_closed();
}

struct BadHead
{
    const char* name;
    std::string bytes;
};

class Smuggled : public testing::TestWithParam<BadHead>
{
};

TEST_P(Smuggled, gets_one_head_with_json_and_the_end)
{
    const ZorbdProcess zorbd;
    HttpConnection connection(zorbd.port());

    connection.send(GetParam().bytes);
    const std::string received = connection.receive_all();

    EXPECT_THAT(received, StartsWith("HTTP/1.1 400 "));
    EXPECT_THAT(received, AllOf(HasSubstr("\r\nContent-Type: application/json\r\n"),
                                HasSubstr("\r\nConnection: close\r\n"), HasSubstr("\"code\":-32004")));
    EXPECT_EQ(count(received, "HTTP/1.1 "), 1U);
}

std::string head(const std::string& fields, const std::string& line = "POST / HTTP/1.1")
{
    return line + "\r\n" + fields + "\r\n";
}

INSTANTIATE_TEST_SUITE_P(
    edges, Smuggled,
    testing::Values(
        BadHead{"two_lengths", head("Host: localhost\r\nContent-Length: 2\r\nContent-Length: 2\r\n") + "{}"},
        BadHead{"two_different_lengths",
                head("Host: localhost\r\nContent-Length: 2\r\nContent-Length: 3\r\n") + "{}"},
        BadHead{"a_list_of_lengths", head("Host: localhost\r\nContent-Length: 2, 3\r\n") + "{}"},
        BadHead{"a_length_with_a_sign", head("Host: localhost\r\nContent-Length: +2\r\n") + "{}"},
        BadHead{"a_length_in_hex", head("Host: localhost\r\nContent-Length: 0x2\r\n") + "{}"},
        BadHead{"a_length_and_chunks",
                head("Host: localhost\r\nContent-Length: 2\r\nTransfer-Encoding: chunked\r\n") + "0\r\n\r\n"},
        BadHead{"chunks_and_a_length",
                head("Host: localhost\r\nTransfer-Encoding: chunked\r\nContent-Length: 2\r\n") + "0\r\n\r\n"},
        BadHead{"another_coding", head("Host: localhost\r\nTransfer-Encoding: gzip\r\n")},
        BadHead{"chunks_within_a_coding", head("Host: localhost\r\nTransfer-Encoding: chunked, gzip\r\n")},
        BadHead{"chunks_in_http_1_0",
                head("Transfer-Encoding: chunked\r\n", "POST / HTTP/1.0") + "0\r\n\r\n"},
        BadHead{"a_blank_before_a_colon", head("Host: localhost\r\nContent-Length : 2\r\n") + "{}"},
        BadHead{"an_empty_name", head("Host: localhost\r\n: x\r\n")},
        BadHead{"a_line_without_a_colon", head("Host: localhost\r\nnonsense\r\n")},
        BadHead{"two_hosts", head("Host: localhost\r\nHost: localhost\r\n")}, BadHead{"no_host", head("")},
        BadHead{"a_nul_in_the_target",
                head("Host: localhost\r\n", std::string("POST /") + '\0' + "x HTTP/1.1")},
        BadHead{"a_nul_in_a_value", head(std::string("Host: local") + '\0' + "host\r\n")},
        BadHead{"a_control_character_in_the_target", head("Host: localhost\r\n", "POST /\x01 HTTP/1.1")},
        BadHead{"a_control_character_in_the_method", head("Host: localhost\r\n", "PO\x02ST / HTTP/1.1")},
        BadHead{"a_tab_in_the_line", head("Host: localhost\r\n", "POST\t/ HTTP/1.1")},
        BadHead{"two_blanks_in_the_line", head("Host: localhost\r\n", "POST  / HTTP/1.1")},
        BadHead{"no_version", head("Host: localhost\r\n", "POST /")},
        BadHead{"another_version", head("Host: localhost\r\n", "POST / HTTP/2.0")},
        BadHead{"another_protocol", head("Host: localhost\r\n", "POST / HTTQ/1.1")},
        BadHead{"a_bare_line_feed", "POST / HTTP/1.1\nHost: localhost\n\n"},
        BadHead{"a_bare_line_feed_after_a_field", "POST / HTTP/1.1\r\nHost: localhost\n\r\n"},
        BadHead{"a_chunk_size_that_is_none",
                head(std::string("Host: localhost\r\n") + json + "Transfer-Encoding: chunked\r\n") + "x\r\n"},
        BadHead{"a_chunk_that_is_longer_than_it_says",
                head(std::string("Host: localhost\r\n") + json + "Transfer-Encoding: chunked\r\n") +
                    "1\r\nabc\r\n0\r\n\r\n"}),
    [](const auto& bad) { return std::string(bad.param.name); });

TEST(heads, that_are_too_long_are_refused)
{
    const ZorbdProcess zorbd;
    HttpConnection long_line(zorbd.port());
    HttpConnection long_fields(zorbd.port());

    long_line.send("GET /" + std::string(9000, 'x') + " HTTP/1.1\r\n");
    std::string fields;
    for (int i = 0; i < 200; ++i)
        fields += "X-Field-" + std::to_string(i) + ": " + std::string(50, 'x') + "\r\n";
    long_fields.send("GET / HTTP/1.1\r\nHost: localhost\r\n" + fields);

    EXPECT_EQ(long_line.receive().status, 431);
    EXPECT_EQ(long_fields.receive().status, 431);
}

TEST(heads, may_name_the_target_in_absolute_form)
{
    const ZorbdProcess zorbd;
    const std::string body = call("seven");

    const auto response =
        ask(zorbd.port(), "POST http://localhost/ HTTP/1.1\r\nHost: localhost\r\n" + std::string(json) +
                              "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);

    EXPECT_EQ(response.status, 200);
}

TEST(heads, with_another_server_name_get_nothing)
{
    const ZorbdProcess zorbd({"--server-name", "device.example", "--server-name", "gate"});
    const auto status = [&](const std::string& host) {
        return ask(zorbd.port(), "GET /healthz HTTP/1.1\r\nHost: " + host + "\r\n\r\n").status;
    };
    const std::string port = ':' + std::to_string(zorbd.port());

    for (const std::string& own :
         {std::string("localhost"), "LOCALHOST" + port, "127.0.0.1" + port, std::string("device.example"),
          "Device.Example" + port, std::string("gate:80")})
        EXPECT_EQ(status(own), 200) << own;
    for (const std::string& other : {std::string("attacker.example"), "attacker.example" + port,
                                     std::string("localhost.attacker.example"), std::string("127.0.0.2"),
                                     std::string("[::1]"), std::string("device.example.")})
        EXPECT_EQ(status(other), 421) << other;
    EXPECT_EQ(
        ask(zorbd.port(), "GET http://attacker.example/healthz HTTP/1.1\r\nHost: localhost\r\n\r\n").status,
        421);
}

TEST(answers, are_never_stored_nor_guessed_at)
{
    const ZorbdProcess zorbd;
    const std::vector<std::string> requests = {post(call("seven")),
                                               post("nonsense"),
                                               get("/healthz"),
                                               get("/nowhere"),
                                               get("/metrics"),
                                               "nonsense\r\n\r\n",
                                               post(call("seven"), "Content-Type: text/plain\r\n")};

    for (const std::string& request : requests)
        EXPECT_THAT(ask(zorbd.port(), request).head,
                    AllOf(HasSubstr("\r\ncache-control: no-store\r\n"),
                          HasSubstr("\r\nx-content-type-options: nosniff\r\n")))
            << request;
}

TEST(answers, come_to_the_other_media_types_of_json_rpc)
{
    const ZorbdProcess zorbd;

    for (const char* type :
         {"application/json-rpc", "application/jsonrequest", "application/JSON; charset=utf-8"})
        EXPECT_EQ(
            ask(zorbd.port(), post(call("seven"), std::string("Content-Type: ") + type + "\r\n")).status, 200)
            << type;
}

TEST(answers, to_a_large_body_begin_with_continue_where_that_is_expected)
{
    const ZorbdProcess zorbd;
    HttpConnection connection(zorbd.port());
    const std::string body = call("seven");

    connection.send("POST / HTTP/1.1\r\nHost: localhost\r\nExpect: 100-continue\r\n" + std::string(json) +
                    "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n");
    EXPECT_THAT(connection.receive_until("\r\n\r\n"), StartsWith("HTTP/1.1 100 "));
    connection.send(body);

    EXPECT_EQ(connection.receive().status, 200);
}

TEST(places, that_are_all_taken_are_told_of)
{
    const ZorbdProcess zorbd({"--max-connections-per-address", "1"});
    HttpConnection only(zorbd.port());
    only.send(post(call("seven")));
    only.receive();
    HttpConnection further(zorbd.port());

    further.send(post(call("seven")));
    const auto refused = further.receive();

    EXPECT_EQ(refused.status, 503);
    EXPECT_THAT(refused.head, HasSubstr("\r\nretry-after: 1\r\n"));
    EXPECT_THAT(refused.body, HasSubstr("there are too many connections"));
    further.wait_closed();
}

TEST(places, cannot_all_be_taken_by_silent_strangers)
{
    const test_support::TemporaryFolder folder;
    const std::string path = folder.path() / "socket";
    const ZorbdProcess zorbd({"--max-connections", "8", "--unix-socket", path});
    std::vector<HttpConnection> silent;
    silent.reserve(16);
    for (int i = 0; i < 8; ++i)
        for (const char* address : {"127.0.0.2", "127.0.0.3"})
            silent.emplace_back(zorbd.port(), address);

    EXPECT_EQ(ask(zorbd.port(), post(call("seven"))).status, 200);
    EXPECT_EQ(ask(path, post(call("seven"))).status, 200);
}

TEST(places, are_not_kept_for_long_without_a_token)
{
    const test_support::TemporaryFolder folder;
    const std::string file = folder.write("token", "a-token-of-some-length");
    std::filesystem::permissions(file, std::filesystem::perms(0600));
    const ZorbdProcess zorbd({"--token-file", file, "--token-timeout", "0.3"});
    HttpConnection silent(zorbd.port());
    HttpConnection in_the_head(zorbd.port());
    in_the_head.send("POST / HTTP/1.1\r\n");
    HttpConnection known(zorbd.port());
    const std::string asked = get("/healthz", "Authorization: Bearer a-token-of-some-length\r\n");
    known.send(asked);
    EXPECT_EQ(known.receive().status, 200);

    silent.wait_closed();
    in_the_head.wait_closed();

    known.send(asked);
    EXPECT_EQ(known.receive().status, 200) << "it has shown its token";
}

TEST(results, that_are_no_json_become_errors)
{
    const ZorbdProcess zorbd({"--plugin", host_test::plugin("strange_results")});
    for (int i = 0; i < 1000 && ask(zorbd.port(), get("/healthz")).status != 200; ++i) {
    }

    for (const char* method : {"not_a_number", "infinity", "no_text", "no_key", "throws_no_text"})
        EXPECT_THAT(ask(zorbd.port(), post(call(method))).body,
                    AllOf(HasSubstr("\"code\":-32603"), HasSubstr(method), Not(HasSubstr("\xe9"))));
}

} // namespace
