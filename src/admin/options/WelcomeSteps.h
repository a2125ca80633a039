#pragma once
// Where the welcome wizard's "&Next" and "&Back" lead: the greeting, the company, the options frame's own pages
// (General up to Station; the web-suite and accounting pages are not walked) and the closing page.
namespace kyx::options
{

class TWelcomeSteps
{
public:
    enum Page { Welcome, Company, Options, Finish };

    // walkedFramePages: how many of the options frame's pages the wizard walks.
    explicit TWelcomeSteps(int walkedFramePages) : m_framePages(walkedFramePages) {}

    Page page() const { return m_page; }
    int framePage() const { return m_framePage; }
    // The frame's page shown when the clerk moves there (a page the wizard does not walk goes back to the first).
    void SetFramePage(int index) { m_framePage = index; }

    bool NextEnabled(bool companyValid) const { return m_page != Company || companyValid; }
    bool BackEnabled() const { return m_page != Welcome; }
    bool OnLastPage() const { return m_page == Finish; }
    // Moves one step on; false on the last page (the wizard then finishes).
    bool Next();
    void Back();

private:
    Page m_page = Welcome;
    int m_framePage = 0;
    int m_framePages;
};

} // namespace kyx::options
