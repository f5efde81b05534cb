// Linked with every object of the core library and nothing of the UI, so the
// build fails when a core file depends on widgets. Never run.
int main()
{
    return 0;
}
