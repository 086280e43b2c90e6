// Help output (-h, -?, -hh, -??, -h<key>) from the option table, and the -e listing.
#include "foundation/tb_cstream.h"
#include "session/tb_registry.h"
#include "session/tb_report.h"
#include "session/tb_session.h"
#include "session/tb_test_list.h"

// Prints help from the option table and sends the test listing to the console and table streams.
// hint chooses between three printers: key 1 means no letter was given, and hide is true for -h
// and false for -?. So -hh gives the full list, while -h? describes only the -? key.
void tbSession::hint(char key, bool hide)
{
    if (key == 1)
        hint_quick(hide);
    else if ((key == 'h' && hide) || (key == '?' && !hide))
        hint_full(hide);
    else
        hint_descr(key);
}

void tbSession::hint_quick(bool hide)
{
    g_ostrm << "QUICK HELP" << (hide ? "" : " with hidden keys") << "\n";
    for (tbList<tbOption*>::iterator it = m_options.begin(); it != m_options.end(); ++it)
        if (!(hide && (*it)->hidden))
            g_ostrm << (*it)->help;
}

void tbSession::hint_full(bool hide)
{
    g_ostrm << "EXTENDED HELP" << (hide ? "" : " with hidden keys") << "\n";
    for (tbList<tbOption*>::iterator it = m_options.begin(); it != m_options.end(); ++it) {
        const tbOption& o = **it;
        // An option with empty help text is left out here, while hint_descr reports the same
        // option as deprecated.
        if (o.help.empty() || (hide && o.hidden))
            continue;
        g_ostrm << "\n" << o.help;
        if (o.hidden)
            g_ostrm << "This is hidden key used by developers only\n";
        g_ostrm << o.descr;
    }
}

void tbSession::hint_descr(char key)
{
    g_ostrm << "EXTENDED KEY HELP" << "\n";
    // A null result means the key is not in the table and is reported as not valid.
    tbOption* o = getOption(key);
    if (o != nullptr) {
        if (o->help.empty())
            g_ostrm << "Key -" << key << " is deprecated\n";
        else
            g_ostrm << o->help;
        if (o->descr.empty())
            g_ostrm << "No extended description for this key\n";
        else
            g_ostrm << o->descr;
    } else {
        g_ostrm << "Key -" << key << " is not valid\n";
    }
    g_ostrm << "\n" << "Use -h option to type full key list\n";
}

void tbSession::listTests(int mode)
{
    // One title object serves both streams, so console and table start alike.
    tbReportTitle title(*pTestList);
    g_ostrm << title;
    g_cstrm << title;
    tbReportList list(*pTestList, *m_conditions, mode);
    g_ostrm << list;
    g_cstrm << list;
}
