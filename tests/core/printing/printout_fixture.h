#pragma once
// A fresh repository for the printouts read from the store, with small helpers to save people and to look
// into the built documents.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <deque>
#include <vector>

#include "core/entities/meetings.h"
#include "core/entities/people.h"
#include "core/printing/report_html.h"
#include "support/numbered_ids.h"
#include "support/repository_fixture.h"

namespace tavrel::test {

// Tags, an ampersand and a character reference that must stay text.
inline constexpr std::string_view kHostile = "<b>Ann</b> & Co &amp;";
inline constexpr std::string_view kHostileEscaped = "&lt;b&gt;Ann&lt;/b&gt; &amp; Co &amp;amp;";

class PrintoutFixture : public RepositoryFixture {
protected:
    // An active publisher with the id IdN(n).
    core::entities::Person& Add(int n, std::string_view name) {
        core::entities::Person p;
        p.Id = IdN(n);
        p.DisplayName = std::string(name);
        p.FullName = std::string(name);
        p.Privilege = core::entities::RidedorudurePrivilege::Publisher;
        people_.push_back(p);
        return people_.back();
    }
    void SaveAttendance(Date date, Optional<std::int32_t> inPerson, Optional<std::int32_t> online) {
        core::entities::MeetingAttendance a;
        a.Date = date;
        a.InPerson = inPerson;
        a.Online = online;
        repo.MeetingAttendance().SaveMeetingAttendance(a);
    }
    void SaveProfile(std::string_view name) {
        core::entities::RidedorudureProfile profile;
        profile.Id = IdN(900);
        profile.Name = std::string(name);
        profile.Code = "042-907-310";
        repo.Profile().SaveRidedorudureProfile(profile);
    }
    // Saves the people added since the last call; the people added stay valid for the whole test.
    void SavePeople() {
        for (; saved_ < people_.size(); ++saved_) repo.People().SavePerson(people_[saved_]);
    }

    static int Occurrences(std::string_view text, std::string_view what) {
        int n = 0;
        for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size())) ++n;
        return n;
    }
    // The page blocks of the document, in order.
    static std::vector<std::string> Pages(const std::string& html) {
        std::vector<std::string> pages;
        const auto open = core::printing::kPageOpen;
        for (auto at = html.find(open); at != std::string::npos;) {
            auto next = html.find(open, at + open.size());
            pages.push_back(html.substr(at, next == std::string::npos ? std::string::npos : next - at));
            at = next;
        }
        return pages;
    }
    // The texts between each `open` and the next `close`, in order.
    static std::vector<std::string> Between(std::string_view text, std::string_view open, std::string_view close) {
        std::vector<std::string> out;
        for (auto at = text.find(open); at != std::string_view::npos; at = text.find(open, at)) {
            at += open.size();
            auto end = text.find(close, at);
            if (end == std::string_view::npos) break;
            out.emplace_back(text.substr(at, end - at));
            at = end + close.size();
        }
        return out;
    }
    // Whether the parts appear in this order.
    static bool InOrder(std::string_view text, const std::vector<std::string>& parts) {
        std::size_t at = 0;
        for (const auto& part : parts) {
            at = text.find(part, at);
            if (at == std::string_view::npos) return false;
            at += part.size();
        }
        return true;
    }

private:
    std::deque<core::entities::Person> people_;
    std::size_t saved_ = 0;
};

}  // namespace tavrel::test
