#pragma once
// Test names for tables of cases: the case's name with every character but letters and digits as '_'.
#include <cctype>
#include <string>

namespace tavrel::test {

struct CaseName {
    template <class Info>
    std::string operator()(const Info& info) const {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    }
};

}  // namespace tavrel::test
