#include <nlohmann/json.hpp>

#include "services/desktop/GiphyClient.h"

// Reading Giphy's answers and keeping secrets out of texts: shared by every transport (libcurl
// on desktops, the browser's fetch on the web).
namespace beadline::services {

namespace {

// Printable text of at most 200 characters, for an error message from an unknown reply.
std::string Snippet(const std::string& body) {
    std::string s;
    for (char c : body) {
        if (s.size() >= 200) break;
        unsigned char u = static_cast<unsigned char>(c);
        s.push_back(u >= 32 && u < 127 ? c : ' ');
    }
    return s;
}

bool IsGifId(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    for (char c : id) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

std::string GiphyClient::Scrub(std::string text, const GiphyCredentials& credentials) {
    for (const std::string* secret : {&credentials.apiKey, &credentials.username}) {
        if (secret->empty()) continue;
        for (size_t at = text.find(*secret); at != std::string::npos;
             at = text.find(*secret, at + 3))
            text.replace(at, secret->size(), "***");
    }
    return text;
}

GiphyClient::Result GiphyClient::ParseReply(long status, const std::string& body,
                                            const std::string& linkBase) {
    Result r;
    nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
    bool isJson = !reply.is_discarded() && reply.is_object();
    if (status >= 200 && status < 300) {
        const nlohmann::json* id = nullptr;
        if (isJson && reply.contains("data") && reply["data"].is_object() &&
            reply["data"].contains("id") && reply["data"]["id"].is_string())
            id = &reply["data"]["id"];
        // The id becomes part of a link the player shares: accept nothing but an id.
        if (!id || !IsGifId(id->get<std::string>())) {
            r.error = "Giphy's reply has no GIF id" + (body.empty() ? "" : ": " + Snippet(body));
            return r;
        }
        r.ok = true;
        r.link = linkBase + id->get<std::string>();
        return r;
    }
    std::string message;
    if (isJson && reply.contains("meta") && reply["meta"].is_object() &&
        reply["meta"].contains("msg") && reply["meta"]["msg"].is_string())
        message = reply["meta"]["msg"].get<std::string>();
    else if (isJson && reply.contains("message") && reply["message"].is_string())
        message = reply["message"].get<std::string>();
    else
        message = Snippet(body);
    r.error = "HTTP " + std::to_string(status) + (message.empty() ? "" : ": " + Snippet(message));
    return r;
}

}  // namespace beadline::services
